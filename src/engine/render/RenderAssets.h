#pragma once
// What the renderer reads from asset bundles: ".png", ".jpg" and ".jpeg" entries load as
// Texture2D assets; ".glsl" entries (ShaderSource) load as Shader assets, and loading one adds
// its shader, by the name it declares, for every GL context; ".gltf" and ".glb" entries load as
// GltfModel assets (GltfLoader), reading their buffers and images from the same bundle;
// ".mat" entries (MaterialFile) load as Material assets, their textures from the same bundle.
//
// The names of materials and meshes in object templates ("materials" of a renderer, "mesh" of a
// mesh filter) name entries of the bundle the template is instantiated from
// (AssetBundle::current()), as any asset name does: Renderer::materialLoader() and
// MeshFilter::meshLoader() look there, and refuse a name, with a log line, when no bundle is
// instantiating, when the bundle has no such entry or when the entry is of another type. Every
// renderer given the same name gets the same shared asset.
namespace engine {

// Registers the loaders (once; later calls do nothing). The UI system does it when it is made.
void registerRenderAssetLoaders();

}  // namespace engine
