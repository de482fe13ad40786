/*
 * Hands the registry one binding step per family of renderer types, each with the script names
 * that set it off. The component types are registered at once, while the Lua classes wait in the
 * registry until a script uses one of the listed names. Each list therefore has to keep up with
 * what its register function binds.
 */
#include "engine/render/bindings/RenderBindings.h"

#include "engine/lua/BindingRegistry.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void addRenderBindings(BindingRegistry& registry) {
    // A component class that scripts see is a component type that templates and addComponent know.
    registerRenderTypes();
    registry.addOnFirstUse("Engine.Material, Shader", {"Engine.Material", "Engine.Shader"}, registerMaterials);
    registry.addOnFirstUse("Engine.Camera", {"Engine.Camera", "Engine.CameraClearFlags", "Engine.Ray"}, registerCameras);
    registry.addOnFirstUse("Engine.Light", {"Engine.Light", "Engine.LightType"}, registerLights);
    // One step serves all six names, so using any of them binds the whole family. Renderer belongs
    // to it, the base that the sprite, line, trail, text, particle and skinned mesh renderers name
    // in their own steps.
    registry.addOnFirstUse("Engine.Mesh, MeshFilter, Renderer, MeshRenderer",
                           {"Engine.Mesh", "Engine.MeshTopology", "Engine.Bounds", "Engine.MeshFilter",
                            "Engine.Renderer", "Engine.MeshRenderer"},
                           registerMeshes);
    registry.addOnFirstUse("Engine.RenderTexture", {"Engine.RenderTexture"}, registerRenderTextures);
    registry.addOnFirstUse("Engine.RenderSettings, LightmapSettings",
                           {"Engine.RenderSettings", "Engine.FogMode", "Engine.LightmapSettings", "Engine.LightmapData",
                            "Engine.LightmapsMode"},
                           registerRenderSettings);
    registry.addOnFirstUse("Engine.SortingLayer", {"Engine.SortingLayer"}, registerSortingLayers);
    // Adds CreatePrimitive to Engine.GameObject, so it runs with that class's own step.
    registry.addOnFirstUse("Engine.PrimitiveType, GameObject.CreatePrimitive",
                           {"Engine.PrimitiveType", "Engine.GameObject"}, registerPrimitives);
    registry.addOnFirstUse("Engine.Space", {"Engine.Space"}, registerSpace);
    // The enumerations are listed beside the classes because a script may well read
    // Engine.ParticleSystemStopBehavior before it touches Engine.ParticleSystem.
    registry.addOnFirstUse("Engine.ParticleSystem, ParticleSystemRenderer",
                           {"Engine.ParticleSystem", "Engine.ParticleSystemStopBehavior",
                            "Engine.ParticleSystemSimulationSpace", "Engine.ParticleSystemRenderer",
                            "Engine.ParticleSystemRenderMode"},
                           registerParticles);
    registry.addOnFirstUse("Engine.SkinnedMeshRenderer", {"Engine.SkinnedMeshRenderer"}, registerSkinnedMeshes);
    registry.addOnFirstUse("Engine.GltfModel", {"Engine.GltfModel"}, registerGltfModels);
    // Eight names for one function: four renderers and the four tables of their modes.
    registry.addOnFirstUse("Engine.SpriteRenderer, LineRenderer, TrailRenderer, TextMesh",
                           {"Engine.SpriteRenderer", "Engine.LineRenderer", "Engine.TrailRenderer", "Engine.TextMesh",
                            "Engine.SpriteDrawMode", "Engine.LineAlignment", "Engine.TextAlignment", "Engine.TextAnchor"},
                           registerRenderers2d);
}

}  // namespace engine
