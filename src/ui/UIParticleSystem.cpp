/*
 * Steps a particle system by hand and turns its particles into UI quads. awake() runs
 * initialize(), which finds the system, takes over its texture, hides its own drawing and stores
 * the sheet layout; if that fails, the component disables itself. After that update() advances the
 * simulation and marks the graphic dirty, so that onPopulateMesh() reads the particles back and
 * writes one quad for each. initialize() has to come first, since the mesh code relies on the
 * transform, particle buffer and texture region it stores.
 */
#include "ui/UIParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace quillmoor {

void UIParticleSystem::awake() {
    if (!initialize()) {
        engine::log::error("UIParticleSystem on '{}': the object has no particle system", gameObject()->name());
        setEnabled(false);
    }
}

bool UIParticleSystem::initialize() {
    _transform = transform();
    if (!_particleSystem) _particleSystem = engine::ObjectRef(gameObject()->getComponent<engine::ParticleSystem>());
    engine::ParticleSystem* ps = _particleSystem.get();
    if (!ps) return false;
    auto* renderer = gameObject()->getComponent<engine::ParticleSystemRenderer>();
    if (!renderer) renderer = gameObject()->addComponent<engine::ParticleSystemRenderer>();
    particleRenderer = engine::ObjectRef(renderer);
    // The texture must be taken before setMaterial() below puts the hidden material in place. A
    // material with this property overrides a particleTexture set beforehand.
    if (auto shared = renderer->sharedMaterial(); shared && shared->hasProperty("_MainTex"))
        particleTexture = shared->mainTexture();
    ps->main.scalingMode = engine::ParticleScalingMode::Hierarchy;
    renderer->setMaterial(std::make_shared<engine::Material>("UI/Particles/Hidden"));
    if (_particles.empty()) _particles.resize(static_cast<size_t>(std::max(ps->main.maxParticles, 0)));
    // The same precedence as in mainTexture(), texture before sprite, so the region always belongs
    // to the texture that is drawn.
    if (particleTexture)
        _uv = {0, 0, 1, 1};
    else if (particleSprite)
        _uv = particleSprite->outerUv();
    _textureSheetAnimation = ps->textureSheetAnimation;
    if (_textureSheetAnimation.enabled) {
        const int tilesX = std::max(_textureSheetAnimation.tilesX, 1),
                  tilesY = std::max(_textureSheetAnimation.tilesY, 1);
        // A sheet of 4 by 2 tiles gives 8 frames, each 0.25 wide and 0.5 high in texture
        // coordinates. A frame count of 0 means no sheet.
        _textureSheetAnimationFrames = tilesX * tilesY;
        _textureSheedAnimationFrameSize = {1.0f / static_cast<float>(tilesX), 1.0f / static_cast<float>(tilesY)};
    } else {
        _textureSheetAnimationFrames = 0;
    }
    return true;
}

std::shared_ptr<engine::Texture2D> UIParticleSystem::mainTexture() const {
    if (particleTexture) return particleTexture;
    if (particleSprite && particleSprite->texture()) return particleSprite->texture();
    return Graphic::mainTexture();
}

void UIParticleSystem::update() {
    engine::ParticleSystem* ps = _particleSystem.get();
    if (!ps) return;
    ps->simulate(gameObject()->scene().time().unscaledDeltaTime(), false, false);
    setAllDirty();
}

void UIParticleSystem::onPopulateMesh(engine::VertexHelper& vh) {
    // Cleared before the early return, so an inactive object or a lost system leaves an empty
    // mesh.
    vh.clear();
    engine::ParticleSystem* ps = _particleSystem.get();
    if (!ps || !gameObject()->activeInHierarchy()) return;
    const int count = ps->getParticles(_particles);
    const bool local = ps->main.simulationSpace == engine::ParticleSimulationSpace::Local;
    const bool byShape = ps->main.scalingMode == engine::ParticleScalingMode::Shape;
    const engine::Canvas* c = canvas();
    const float scaleFactor = c ? c->scaleFactor() : 1;
    const engine::ParticleSystemRenderer* renderer = particleRenderer.get();
    const bool billboard = !renderer || renderer->renderMode() == engine::ParticleRenderMode::Billboard;
    const float lengthScale = renderer ? renderer->lengthScale() : 1;
    const auto& sheet = _textureSheetAnimation;
    const int tilesX = std::max(sheet.tilesX, 1);
    for (int i = 0; i < count; ++i) {
        const engine::Particle& particle = _particles[static_cast<size_t>(i)];
        engine::Vector3 p = local ? particle.position : _transform->inverseTransformPoint(particle.position);
        if (byShape) p = p / scaleFactor;
        // Degrees become radians with the sign turned round. For rotation 90 and size 2, right is
        // (0, -1) and up is (1, 0): a quarter turn clockwise, each vector half the size long.
        const float r = particle.rotation * -0.017453292f, r90 = r + 1.5707964f;
        const float s = particle.size * 0.5f;
        const engine::Color32 colour = engine::Color32::from(particle.color);
        const engine::Vector3 right{std::cos(r) * s, std::sin(r) * s, 0};
        const engine::Vector3 up{std::cos(r90) * s, std::sin(r90) * s, 0};

        engine::Vector4 uv = _uv;
        if (_textureSheetAnimationFrames > 0) {
            // Runs from 0 at birth to 1 at death. With 0.5 of 2 seconds left it is 0.75; two
            // cycles make 1.5, which wraps to progress 0.5. On a 4 by 2 sheet that is frame 4 of
            // the whole sheet, or frame 6 when only row 1 is played.
            const float lived =
                particle.startLifetime > 0 ? 1 - particle.remainingLifetime / particle.startLifetime : 0;
            float progress = std::fmod(lived * sheet.cycleCount, 1.0f);
            if (progress < 0) progress += 1;
            if (!(progress >= 0 && progress < 1)) progress = 0;  // a cycle count that is no number
            int frame = 0;
            if (sheet.animation == engine::ParticleAnimationKind::WholeSheet)
                frame = static_cast<int>(std::floor(progress * static_cast<float>(_textureSheetAnimationFrames)));
            else
                frame = static_cast<int>(std::floor(progress * static_cast<float>(tilesX))) + sheet.rowIndex * tilesX;
            // A row index outside the sheet wraps round instead of reading beyond the texture; the
            // remainder can be negative, hence the addition.
            frame %= _textureSheetAnimationFrames;
            if (frame < 0) frame += _textureSheetAnimationFrames;
            uv.x = static_cast<float>(frame % tilesX) * _textureSheedAnimationFrameSize.x;
            uv.y = std::floor(static_cast<float>(frame / tilesX)) * _textureSheedAnimationFrameSize.y;
            uv.z = uv.x + _textureSheedAnimationFrameSize.x;
            uv.w = uv.y + _textureSheedAnimationFrameSize.y;
        }

        if (billboard) {
            _quad[0].position = p - right - up;
            _quad[1].position = p - right + up;
            _quad[2].position = p + right + up;
            _quad[3].position = p + right - up;
        } else {
            // Since up is half the size, this is size times length scale: size 10 at scale 2
            // reaches 20.
            const engine::Vector3 reach = up * (2 * lengthScale);
            _quad[0].position = p - right;
            _quad[1].position = p - right + reach;
            _quad[2].position = p + right + reach;
            _quad[3].position = p + right;
        }
        // The corners follow the order of the positions above: lower left, upper left, upper
        // right, lower right. Change both together.
        _quad[0].uv0 = {uv.x, uv.y};
        _quad[1].uv0 = {uv.x, uv.w};
        _quad[2].uv0 = {uv.z, uv.w};
        _quad[3].uv0 = {uv.z, uv.y};
        for (engine::UIVertex& v : _quad) v.color = colour;
        vh.addUIVertexQuad(_quad);
    }
}

}  // namespace quillmoor
