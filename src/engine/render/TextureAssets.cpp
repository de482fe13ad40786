/*
 * Hooks images into the asset system: one factory decodes an entry's bytes through
 * Texture2D::loadFromMemory and is added for three file extensions.
 */
#include "engine/render/TextureAssets.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/render/Texture2D.h"

#include <stdexcept>

namespace engine {

void registerTextureAssetLoaders() {
    static bool done = false;
    if (done) return;
    done = true;
    AssetFactory image = [](const std::string& name, std::string_view bytes) -> std::shared_ptr<Object> {
        auto texture = Texture2D::loadFromMemory(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), name);
        // The loader has already logged the exact cause; the factory reports failure by throwing.
        if (!texture) throw std::runtime_error("not an image this build can read");
        texture->setName(name);
        return texture;
    };
    for (const char* extension : {".png", ".jpg", ".jpeg"}) AssetLoaders::add(extension, "Texture2D", image);
}

}  // namespace engine
