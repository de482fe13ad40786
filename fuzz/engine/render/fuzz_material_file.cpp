// Material files from bundles: reading never crashes, a refused file always says why, and a
// material read has a shader name and only finite numbers.
#include "engine/render/MaterialFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto texture = std::make_shared<engine::Texture2D>(1, 1);
    // Names starting with "t" are in the bundle; others are not.
    auto lookup = [](const std::string& name) { return !name.empty() && name[0] == 't' ? texture : nullptr; };
    std::string error;
    auto material = engine::MaterialFile::parse({reinterpret_cast<const char*>(data), size}, "fuzz", lookup, error);
    if (material) {
        if (material->shaderName().empty()) std::abort();
        for (const auto& [name, value] : material->floats())
            if (!std::isfinite(value)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
