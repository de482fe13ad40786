// Image bytes from bundles and downloads: decoding never crashes, and a decoded texture has the
// size it says.
#include "engine/render/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto texture = engine::Texture2D::loadFromMemory({data, size}, "fuzz");
    if (texture) {
        size_t want = static_cast<size_t>(texture->width()) * static_cast<size_t>(texture->height()) * 4;
        if (texture->pixels().size() != want) std::abort();
    }
    return 0;
}
