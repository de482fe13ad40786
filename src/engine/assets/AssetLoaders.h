#pragma once
// Turns the bytes of a bundle entry into a typed asset, chosen by the entry's file extension.
// The engine's libraries and the shell register loaders for their own types at start; this
// library registers TextAsset for ".txt", ".json", ".bytes", ".lua" and ".xml", and
// TemplateAsset for ".template" and AssetBundleManifest for ".manifest". Main thread only.
//
// Most assets are one entry; a model file names others beside it (its buffers and images), so a
// loader may instead take an AssetSource that reads the other entries of the same bundle.
#include "engine/scene/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// name: the asset's name (the entry's file name without extension); bytes: the entry's content,
// the factory's to keep.
using AssetFactory = std::function<std::shared_ptr<Object>(const std::string& name, std::string bytes)>;

// Where an entry being loaded comes from, for loaders that read the entries beside it.
struct AssetSource {
    std::string entryName;  // the full entry path, "models/Hero.gltf"
    // Another entry of the same bundle by its full path (no short names): its bytes, or nothing
    // with `error` set when there is no such entry or its data is broken.
    std::function<std::optional<std::string>(std::string_view entryName, std::string& error)> readEntry;
};
using BundleAssetFactory =
    std::function<std::shared_ptr<Object>(const std::string& name, std::string bytes, const AssetSource& source)>;

struct AssetLoader {
    std::string typeName;  // what loadAsset(name, typeName) asks for, e.g. "TextAsset"
    BundleAssetFactory factory;
};

class AssetLoaders {
public:
    // Extensions are compared without regard to case and include the dot (".txt"). A later
    // registration for the same extension replaces the earlier one.
    static void add(std::string extension, std::string typeName, AssetFactory factory);
    static void add(std::string extension, std::string typeName, BundleAssetFactory factory);
    static void remove(std::string_view extension);
    // The loader for an entry name, or null when its extension has none.
    static const AssetLoader* forEntry(std::string_view entryName);
};

}  // namespace engine
