#pragma once
// What the renderer reads from asset bundles: ".png", ".jpg" and ".jpeg" entries load as
// Texture2D assets; ".glsl" entries (ShaderSource) load as Shader assets, and loading one adds
// its shader, by the name it declares, for every GL context; ".gltf" and ".glb" entries load as
// GltfModel assets (GltfLoader), reading their buffers and images from the same bundle.
namespace engine {

// Registers the loaders (once; later calls do nothing). The UI system does it when it is made.
void registerRenderAssetLoaders();

}  // namespace engine
