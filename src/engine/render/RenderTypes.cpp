#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleFields.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerRenderTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::instance();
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
    r.add<MeshFilter>("MeshFilter").field("mesh", &MeshFilter::meshName, &MeshFilter::setMeshName);
    auto meshRenderer = r.add<MeshRenderer>("MeshRenderer");
    rendererFields(meshRenderer);
    auto particleSystem = r.add<ParticleSystem>("ParticleSystem");
    particleSystemFields(particleSystem);
    auto particleRenderer = r.add<ParticleSystemRenderer>("ParticleSystemRenderer");
    rendererFields(particleRenderer);
    particleSystemRendererFields(particleRenderer);
    auto skinned = r.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    skinned.field("mesh", &SkinnedMeshRenderer::meshName, &SkinnedMeshRenderer::setMeshName)
        .field("bones", &SkinnedMeshRenderer::bonePaths, &SkinnedMeshRenderer::setBonePaths)
        .ref("rootBone", &SkinnedMeshRenderer::rootBone);
    rendererFields(skinned);
}

}  // namespace engine
