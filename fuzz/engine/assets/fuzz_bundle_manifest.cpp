// Arbitrary bytes read as a bundle manifest: a manifest accepted answers for every bundle it
// lists, each dependency being one of them and none the bundle itself.
#include "engine/assets/AssetBundleManifest.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string error;
    auto manifest = engine::AssetBundleManifest::parse(
        "fuzz", std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!manifest) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto names = manifest->allAssetBundles();
    for (const std::string& name : names) {
        if (manifest->assetBundleHash(name).size() != 32) std::abort();
        for (const std::string& dependency : manifest->allDependencies(name)) {
            if (dependency == name || !std::binary_search(names.begin(), names.end(), dependency)) std::abort();
        }
        manifest->directDependencies(name);
    }
    return 0;
}
