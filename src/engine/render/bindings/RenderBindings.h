#pragma once
// What scripts see of the 3-D renderer's types, under the module table "Engine". Each register
// function binds one family of types into a state; addRenderBindings adds them all to a
// registry, each waiting for its first use.
namespace engine {

class BindingRegistry;
class LuaState;

void registerMaterials(LuaState& lua);       // Material, Shader
void registerCameras(LuaState& lua);         // Camera, CameraClearFlags, Ray
void registerLights(LuaState& lua);          // Light, LightType
void registerMeshes(LuaState& lua);          // Mesh, MeshTopology, Bounds, MeshFilter, Renderer, MeshRenderer
void registerRenderTextures(LuaState& lua);  // RenderTexture
void registerRenderSettings(LuaState& lua);  // RenderSettings, FogMode, LightmapSettings, LightmapData,
                                             // LightmapsMode
void registerSortingLayers(LuaState& lua);   // SortingLayer
void registerPrimitives(LuaState& lua);      // PrimitiveType, GameObject.CreatePrimitive
void registerSpace(LuaState& lua);           // Space
void registerParticles(LuaState& lua);       // ParticleSystem, ParticleSystemRenderer and their enumerations
void registerSkinnedMeshes(LuaState& lua);  // SkinnedMeshRenderer
void registerGltfModels(LuaState& lua);  // GltfModel
void registerRenderers2d(LuaState& lua);     // SpriteRenderer, LineRenderer, TrailRenderer, TextMesh, SpriteDrawMode,
                                             // LineAlignment, TextAlignment, TextAnchor

// Also registers the renderer's component types, so that scripts can add them by name
// (addComponent("Camera")) before using any of their classes.
void addRenderBindings(BindingRegistry& registry);

}  // namespace engine
