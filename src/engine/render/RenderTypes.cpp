/*
 * Describes the render components to the component registry: a type name for each, and for its
 * fields the name used in templates with the getter and setter behind it. registerRenderTypes is
 * the entry point; it adds cameras, lights, mesh and particle types itself, then passes the same
 * registry to registerRenderers2d for sprites, lines, trails and text. Types derived from Renderer
 * also go through rendererFields, which gives them the same material, sorting and lightmap fields.
 */
#include "engine/render/RenderTypes.h"

#include "engine/base/Log.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleFields.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

namespace {

// "widthCurve" (keys as (time, value, in tangent, out tangent), over the length or the age) and
// "colorGradient" (colours spread evenly) of lines and trails; a curve with a key that is not
// finite is refused with an error line. Given after the start and end values, they win.
template <class C>
void curveAndGradientFields(ComponentTypeBuilder<C>& b, std::string_view type) {
    // The field's type is spelled out because it can't be deduced from lambdas, and "template" is
    // needed because the builder's type depends on C. A key {0.5, 2, 0, 0} is time 0.5 and value 2
    // with flat tangents.
    b.template field<std::vector<Vector4>>(
        "widthCurve", [](const C& c) { return c.widthCurve().keysAsVectors(); },
        [type](C& c, std::vector<Vector4> keys) {
            // The setter keeps a view of the type name for this message, so callers must pass text
            // that outlives the registry; both pass string literals.
            auto curve = AnimationCurve::fromVectors(keys);
            // Returns before the set, so a refused curve leaves the component's present one in
            // place.
            if (!curve) return log::error("{} widthCurve: a key is not made of finite numbers", type);
            c.setWidthCurve(std::move(*curve));
        });
    b.template field<std::vector<Color>>(
        "colorGradient", [](const C& c) { return c.colorGradient().evenColors(); },
        [](C& c, std::vector<Color> colors) {
            // An empty list is ignored: the gradient stays as it was, with no error line.
            if (!colors.empty()) c.setColorGradient(Gradient::fromEvenColors(colors));
        });
}

// Has no guard of its own and would add the types again if called twice; it relies on the flag in
// registerRenderTypes. Each type is built in the same steps: add it, give it the shared renderer
// fields, then its own. The builder is kept in a variable because several calls extend it.
void registerRenderers2d(ComponentRegistry& r) {
    auto sprite = r.add<SpriteRenderer>("SpriteRenderer");
    rendererFields(sprite);
    // The template's "sprite" is handled as a name through setSpriteName, not as an image.
    sprite.field("sprite", &SpriteRenderer::spriteName, &SpriteRenderer::setSpriteName)
        .field("color", &SpriteRenderer::color, &SpriteRenderer::setColor)
        .field("flipX", &SpriteRenderer::flipX, &SpriteRenderer::setFlipX)
        .field("flipY", &SpriteRenderer::flipY, &SpriteRenderer::setFlipY)
        .field("drawMode", &SpriteRenderer::drawMode, &SpriteRenderer::setDrawMode)
        .field("size", &SpriteRenderer::size, &SpriteRenderer::setSize);
    auto line = r.add<LineRenderer>("LineRenderer");
    rendererFields(line);
    line.field("positions", &LineRenderer::positions, &LineRenderer::setPositions)
        .field("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::setUseWorldSpace)
        .field("loop", &LineRenderer::loop, &LineRenderer::setLoop)
        .field("alignment", &LineRenderer::alignment, &LineRenderer::setAlignment)
        .field("startWidth", &LineRenderer::startWidth, &LineRenderer::setStartWidth)
        .field("endWidth", &LineRenderer::endWidth, &LineRenderer::setEndWidth)
        .field("widthMultiplier", &LineRenderer::widthMultiplier, &LineRenderer::setWidthMultiplier)
        .field("startColor", &LineRenderer::startColor, &LineRenderer::setStartColor)
        .field("endColor", &LineRenderer::endColor, &LineRenderer::setEndColor);
    // Added after the start and end fields, whose values the curve and gradient replace when they
    // are given later.
    curveAndGradientFields(line, "LineRenderer");
    auto trail = r.add<TrailRenderer>("TrailRenderer");
    rendererFields(trail);
    // From "startWidth" on, the names match the line's, so a template can style a line and a trail
    // alike; a rename must be made in both.
    trail.field("time", &TrailRenderer::time, &TrailRenderer::setTime)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance, &TrailRenderer::setMinVertexDistance)
        .field("emitting", &TrailRenderer::emitting, &TrailRenderer::setEmitting)
        .field("autodestruct", &TrailRenderer::autodestruct, &TrailRenderer::setAutodestruct)
        .field("startWidth", &TrailRenderer::startWidth, &TrailRenderer::setStartWidth)
        .field("endWidth", &TrailRenderer::endWidth, &TrailRenderer::setEndWidth)
        .field("widthMultiplier", &TrailRenderer::widthMultiplier, &TrailRenderer::setWidthMultiplier)
        .field("startColor", &TrailRenderer::startColor, &TrailRenderer::setStartColor)
        .field("endColor", &TrailRenderer::endColor, &TrailRenderer::setEndColor);
    curveAndGradientFields(trail, "TrailRenderer");
    auto text = r.add<TextMesh>("TextMesh");
    rendererFields(text);
    // Here a field name differs from its members: "font" is read and written through fontPath.
    text.field("text", &TextMesh::text, &TextMesh::setText)
        .field("font", &TextMesh::fontPath, &TextMesh::setFontPath)
        .field("fontSize", &TextMesh::fontSize, &TextMesh::setFontSize)
        .field("characterSize", &TextMesh::characterSize, &TextMesh::setCharacterSize)
        .field("lineSpacing", &TextMesh::lineSpacing, &TextMesh::setLineSpacing)
        .field("anchor", &TextMesh::anchor, &TextMesh::setAnchor)
        .field("alignment", &TextMesh::alignment, &TextMesh::setAlignment)
        .field("color", &TextMesh::color, &TextMesh::setColor)
        .field("richText", &TextMesh::richText, &TextMesh::setRichText);
}

}  // namespace

// The flag is set before any type is added, so each type is added once even if this is called
// again while it runs.
void registerRenderTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::instance();
    // Camera and Light get no rendererFields: they draw nothing themselves, so they have no
    // materials or sorting layer.
    r.add<Camera>("Camera")
        .field("clearFlags", &Camera::clearFlags, &Camera::setClearFlags)
        .field("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
        .field("orthographic", &Camera::orthographic, &Camera::setOrthographic)
        .field("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .field("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .field("cullingMask", &Camera::cullingMask, &Camera::setCullingMask)
        .field("depth", &Camera::depth, &Camera::setDepth)
        .field("rect", &Camera::rect, &Camera::setRect);
    r.add<Light>("Light")
        .field("type", &Light::type, &Light::setType)
        .field("color", &Light::color, &Light::setColor)
        .field("intensity", &Light::intensity, &Light::setIntensity)
        .field("range", &Light::range, &Light::setRange)
        .field("spotAngle", &Light::spotAngle, &Light::setSpotAngle)
        .field("cullingMask", &Light::cullingMask, &Light::setCullingMask);
    // The mesh is given by name and belongs to the filter; the MeshRenderer below therefore has
    // only the shared fields and no "mesh" of its own.
    r.add<MeshFilter>("MeshFilter").field("mesh", &MeshFilter::meshName, &MeshFilter::setMeshName);
    auto meshRenderer = r.add<MeshRenderer>("MeshRenderer");
    rendererFields(meshRenderer);
    // Particles are split over two components: the system has the fields of the simulation, and
    // only its renderer has materials and sorting.
    auto particleSystem = r.add<ParticleSystem>("ParticleSystem");
    particleSystemFields(particleSystem);
    auto particleRenderer = r.add<ParticleSystemRenderer>("ParticleSystemRenderer");
    rendererFields(particleRenderer);
    particleSystemRendererFields(particleRenderer);
    auto skinned = r.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    // Unlike a MeshRenderer, a skinned one names its mesh itself, with no MeshFilter. "bones" are
    // paths, while "rootBone" is added with ref and one member in place of a getter and setter
    // pair.
    skinned.field("mesh", &SkinnedMeshRenderer::meshName, &SkinnedMeshRenderer::setMeshName)
        .field("bones", &SkinnedMeshRenderer::bonePaths, &SkinnedMeshRenderer::setBonePaths)
        .ref("rootBone", &SkinnedMeshRenderer::rootBone)
        .field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights, &SkinnedMeshRenderer::setBlendShapeWeights);
    rendererFields(skinned);
    registerRenderers2d(r);
}

}  // namespace engine
