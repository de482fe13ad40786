#pragma once
// Draws the particles of the particle system on its object as quads of the UI, so that they sort
// with the graphics around them and are clipped by the rect masks above them. The system's own
// drawing is hidden (its renderer gets a material of "UI/Particles/Hidden"), and the system is
// advanced here, every frame, by the unscaled frame time: effects on menus go on while the game
// is paused. The whole mesh is rebuilt every frame from a particle array and a quad kept from
// frame to frame.
//
// Quads face the screen, turned by the particle's rotation (clockwise for positive degrees),
// of the particle's size, in its colour; stretched ones stand on the particle and reach up
// twice the renderer's length scale. With texture-sheet animation each shows its frame.
#include "engine/base/Math.h"
#include "engine/base/UIVertex.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <array>
#include <memory>
#include <vector>

namespace quillmoor {

class UIParticleSystem : public engine::Graphic {
    QM_COMPONENT(UIParticleSystem)
public:
    // What the quads are drawn with: the texture, else the sprite's texture and region.
    std::shared_ptr<engine::Texture2D> particleTexture;
    std::shared_ptr<engine::Sprite> particleSprite;

    engine::Transform* _transform = nullptr;
    engine::ObjectRef<engine::ParticleSystem> _particleSystem;
    std::vector<engine::Particle> _particles;  // sized to the system's most particles
    std::array<engine::UIVertex, 4> _quad{};
    engine::Vector4 _uv{0, 0, 1, 1};  // uMin, vMin, uMax, vMax
    engine::ParticleTextureSheetAnimationModule _textureSheetAnimation;
    int32_t _textureSheetAnimationFrames = 0;
    engine::Vector2 _textureSheedAnimationFrameSize{1, 1};
    engine::ObjectRef<engine::ParticleSystemRenderer> particleRenderer;

    // Takes the particle system of the object (adding a renderer when it has none), hides its
    // own drawing and reads its texture and sheet; false when the object has no particle system.
    bool initialize();

    std::shared_ptr<engine::Texture2D> mainTexture() const override;

protected:
    void awake() override;
    void update() override;
    void onPopulateMesh(engine::VertexHelper& vh) override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
