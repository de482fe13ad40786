/*
 * Tells the asset loader table, by file extension, which function turns a bundle entry's bytes
 * into an asset. Each function returns the finished object or throws std::runtime_error with the
 * reason, so none of them returns null. Images and shaders need only their own bytes, materials
 * fetch textures from the current bundle, and models are given an AssetSource to read further
 * entries from.
 */
#include "engine/render/RenderAssets.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gltf/GltfLoader.h"

#include <stdexcept>

namespace engine {

void registerRenderAssetLoaders() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a call made while the loaders are being added returns at once too.
    done = true;
    AssetFactory image = [](const std::string& name, std::string_view bytes) -> std::shared_ptr<Object> {
        auto texture = Texture2D::loadFromMemory(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), name);
        if (!texture) throw std::runtime_error("not an image this build can read");
        texture->setName(name);
        return texture;
    };
    for (const char* extension : {".png", ".jpg", ".jpeg"}) AssetLoaders::add(extension, "Texture2D", image);
    AssetLoaders::add(".glsl", "Shader", [](const std::string&, std::string_view bytes) -> std::shared_ptr<Object> {
        std::string error;
        std::optional<ShaderSource> source = ShaderSource::parse(bytes, error);
        if (!source) throw std::runtime_error("not a shader: " + error);
        // Takes the name before the next line moves the source away; the asset carries the
        // declared name, not the entry's.
        auto shader = std::make_shared<Shader>(source->name);
        ShaderLibrary::addContentShader(std::move(*source));
        return shader;
    });
    AssetLoaders::add(".mat", "Material", [](const std::string& name, std::string_view bytes) -> std::shared_ptr<Object> {
        // Read at each material load, since the current bundle changes; without one, every texture
        // lookup gives null.
        AssetBundle* bundle = AssetBundle::current();
        auto textures = [bundle](const std::string& entry) -> std::shared_ptr<Texture2D> {
            return bundle ? bundle->loadAsset<Texture2D>(entry) : nullptr;
        };
        std::string error;
        std::shared_ptr<Material> material = MaterialFile::parse(bytes, name, textures, error);
        if (!material) throw std::runtime_error("not a material: " + error);
        return material;
    });
    // A BundleAssetFactory also receives the source of the entry, which a model needs for buffers
    // and images stored beside it.
    BundleAssetFactory model = [](const std::string& name, std::string bytes, const AssetSource& source) -> std::shared_ptr<Object> {
        std::string error;
        auto loaded = GltfLoader::load(name, bytes, source, error);
        if (!loaded) throw std::runtime_error(error);
        return loaded;
    };
    for (const char* extension : {".gltf", ".glb"}) AssetLoaders::add(extension, std::string(GltfLoader::kTypeName), model);
}

}  // namespace engine
