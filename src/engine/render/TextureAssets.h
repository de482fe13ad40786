#pragma once
// Images in asset bundles: ".png", ".jpg" and ".jpeg" entries load as Texture2D assets.
namespace engine {

// Registers the loaders (once; later calls do nothing). The UI system does it when it is made.
void registerTextureAssetLoaders();

}  // namespace engine
