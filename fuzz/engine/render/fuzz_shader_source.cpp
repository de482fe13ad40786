// Shader files from bundles: reading never crashes, and a shader read has a name within the
// limits and a fragment stage.
#include "engine/render/ShaderSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto source = engine::ShaderSource::parse({reinterpret_cast<const char*>(data), size}, error);
    if (source) {
        if (source->name.empty() || source->name.size() > engine::ShaderSource::kMaxNameLength) std::abort();
        if (source->fragment.empty()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
