/*
 * Keeps one process-wide table from lower-cased extension to loader, filled with the built-in
 * types on first use. Factories that need only their own bytes are wrapped to take an AssetSource
 * and ignore it, so the table holds a single kind of factory.
 */
#include "engine/assets/AssetLoaders.h"

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/TextCase.h"

#include <map>
#include <stdexcept>

namespace engine {
namespace {

BundleAssetFactory ignoringSource(AssetFactory factory) {
    return [factory = std::move(factory)](const std::string& name, std::string bytes, const AssetSource&) {
        return factory(name, std::move(bytes));
    };
}

std::map<std::string, AssetLoader, std::less<>>& registry() {
    // The built-ins are added the first time any function here reaches the table, so a caller's
    // add always comes after them and can replace them.
    static std::map<std::string, AssetLoader, std::less<>> loaders = [] {
        std::map<std::string, AssetLoader, std::less<>> builtIn;
        AssetFactory text = [](const std::string& name, std::string bytes) -> std::shared_ptr<Object> {
            return std::make_shared<TextAsset>(name, std::move(bytes));
        };
        for (const char* extension : {".txt", ".json", ".bytes", ".lua", ".xml"})
            builtIn.emplace(extension, AssetLoader{TextAsset::kTypeName, ignoringSource(text)});
        // Component types are resolved when the template is read: register them before loading.
        AssetFactory objectTemplate = [](const std::string& name, const std::string& bytes) -> std::shared_ptr<Object> {
            auto parsed = ObjectTemplate::parse(bytes);
            // The factory's result has no room for a reason, so the text travels as an exception,
            // which AssetBundle::loadAsset catches and logs with the entry name.
            if (!parsed.value) throw std::runtime_error(parsed.error);
            return std::make_shared<TemplateAsset>(name, std::move(*parsed.value));
        };
        builtIn.emplace(TemplateAsset::kExtension, AssetLoader{TemplateAsset::kTypeName, ignoringSource(objectTemplate)});
        AssetFactory manifest = [](const std::string& name, const std::string& bytes) -> std::shared_ptr<Object> {
            std::string error;
            auto parsed = AssetBundleManifest::parse(name, bytes, error);
            if (!parsed) throw std::runtime_error(error);
            return parsed;
        };
        builtIn.emplace(AssetBundleManifest::kExtension, AssetLoader{AssetBundleManifest::kTypeName, ignoringSource(manifest)});
        return builtIn;
    }();
    return loaders;
}

}  // namespace

void AssetLoaders::add(std::string extension, std::string typeName, AssetFactory factory) {
    add(std::move(extension), std::move(typeName), ignoringSource(std::move(factory)));
}

void AssetLoaders::add(std::string extension, std::string typeName, BundleAssetFactory factory) {
    // Replacing assigns into the existing map node, so a pointer from forEntry stays valid but
    // then shows the new loader; remove ends its life.
    registry()[toLowerAscii(extension)] = AssetLoader{std::move(typeName), std::move(factory)};
}

void AssetLoaders::remove(std::string_view extension) {
    auto& loaders = registry();
    auto it = loaders.find(toLowerAscii(extension));
    if (it != loaders.end()) loaders.erase(it);
}

// Only the last dot of the file name counts: "a.tar.gz" looks up ".gz", while "ui.v2/readme" has
// no extension, as its dot is in the folder part.
const AssetLoader* AssetLoaders::forEntry(std::string_view entryName) {
    auto slash = entryName.rfind('/');
    auto fileName = slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
    auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    auto& loaders = registry();
    auto it = loaders.find(toLowerAscii(fileName.substr(dot)));
    return it == loaders.end() ? nullptr : &it->second;
}

}  // namespace engine
