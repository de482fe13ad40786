#pragma once
// What a bundle set says about its bundles: their names, the bundles each needs loaded first,
// and each bundle's hash. A small JSON file ("*.manifest", in a bundle or beside the bundles;
// docs/bundle-manifest.md describes it):
//
//   {"bundles": {"ui": {"hash": "0123456789abcdef0123456789abcdef", "dependencies": ["shared"]},
//                "shared": {"hash": "fedcba9876543210fedcba9876543210"}}}
//
// A manifest is refused whole when it is malformed: not that shape, a hash that is not 32 hex
// digits, a dependency on a bundle it does not list, or dependencies that form a cycle.
#include "engine/scene/Object.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetBundleManifest : public Object {
public:
    static constexpr const char* kTypeName = "AssetBundleManifest";
    static constexpr const char* kExtension = ".manifest";

    struct Bundle {
        std::string hash;  // lower-case hex
        std::vector<std::string> dependencies;  // as listed
    };

    // The manifest, or null with the reason in `error`.
    static std::shared_ptr<AssetBundleManifest> parse(std::string name, std::string_view json, std::string& error);
    // From a file: null, and one error line naming the file, when it is missing or malformed. A
    // file loads once: the process keeps the manifest (scripts hold objects weakly) and later
    // calls for the same path give it again.
    static std::shared_ptr<AssetBundleManifest> loadFromFile(const std::string& path);

    // Sorted by name.
    std::vector<std::string> allAssetBundles() const;
    // Empty for an unknown name.
    std::vector<std::string> directDependencies(std::string_view bundle) const;
    // Every bundle that must be loaded before this one, each once, the deepest first; empty for
    // an unknown name.
    std::vector<std::string> allDependencies(std::string_view bundle) const;
    // Empty for an unknown name.
    std::string assetBundleHash(std::string_view bundle) const;

    AssetBundleManifest(std::string name, std::map<std::string, Bundle, std::less<>> bundles)
        : Object(std::move(name)), bundles_(std::move(bundles)) {}

private:
    std::map<std::string, Bundle, std::less<>> bundles_;
};

}  // namespace engine
