#pragma once
// Reading a bundle file: a zip archive of named assets, held in memory. Every entry is read in
// full; entries whose names could escape a folder (absolute, "..", backslashes) or repeat make
// the whole bundle fail, as does a total size beyond the limit.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct BundleEntry {
    std::string name;   // the zip entry path, "/"-separated
    std::string bytes;
};

struct BundleContents {
    std::vector<BundleEntry> entries;  // sorted by name; folder entries left out
    std::string error;                 // empty on success
    bool ok() const { return error.empty(); }
};

inline constexpr std::uint64_t kMaxBundleBytes = std::uint64_t(1) << 30;

BundleContents readBundleArchive(std::string_view archive, std::uint64_t maxTotalBytes = kMaxBundleBytes);

// True for a relative, "/"-separated path without empty, "." or ".." parts.
bool isSafeEntryName(std::string_view name);

}  // namespace engine
