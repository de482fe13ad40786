// Arbitrary bytes opened as a bundle archive from memory, every entry read in full.
#include "engine/assets/BundleArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view archive(reinterpret_cast<const char*>(data), size);
    // A small limit keeps highly compressed inputs within the fuzzer's memory.
    auto contents = engine::readBundleArchive(archive, 64u << 20);
    for (auto& entry : contents.entries)
        if (!engine::isSafeEntryName(entry.name)) std::abort();
    if (!contents.ok() && !contents.entries.empty()) std::abort();
    return 0;
}
