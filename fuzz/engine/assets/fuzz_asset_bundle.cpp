// Arbitrary bytes opened as a bundle archive from memory, every entry read in full: an entry
// read holds exactly the bytes its directory entry declared.
#include "engine/assets/BundleArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string error;
    auto archive = engine::BundleArchive::open(std::string(reinterpret_cast<const char*>(data), size),
                                               engine::BundleLimits{}, error);
    if (!archive) return 0;
    for (auto& entry : archive->entries()) {
        if (!engine::isSafeEntryName(entry.name)) std::abort();
        auto bytes = archive->read(entry, error);
        if (bytes && bytes->size() != entry.size) std::abort();
    }
    return 0;
}
