#pragma once
// Reading a bundle file: a zip archive of named assets. Opening checks the archive's directory
// and decompresses nothing: entries whose names could escape a folder (absolute, "..",
// backslashes) or repeat, an entry or a total beyond the size limits, and an entry that claims to
// expand beyond the compression ratio make the whole bundle fail. Entries are decompressed one
// at a time when they are read, never beyond the size their directory entry declares.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace engine {

// Sized for a phone: a bundle holds screens, textures and scripts, not a game's worth of media.
struct BundleLimits {
    std::uint64_t maxArchiveBytes = std::uint64_t(256) << 20;  // the bundle file itself
    std::uint64_t maxEntryBytes = std::uint64_t(64) << 20;     // one entry, decompressed
    std::uint64_t maxTotalBytes = std::uint64_t(512) << 20;    // every entry, decompressed
    // Decompressed to compressed size, for entries larger than ratioFreeBytes; real content
    // compresses by well under 100, a bomb by about a thousand.
    std::uint64_t maxCompressionRatio = 100;
    std::uint64_t ratioFreeBytes = std::uint64_t(1) << 20;
};

struct BundleEntry {
    std::string name;  // the zip entry path, "/"-separated
    std::uint64_t size = 0;  // decompressed, as the directory declares it
    std::uint64_t compressedSize = 0;
    std::uint64_t index = 0;  // in the archive
};

class BundleArchive {
public:
    // The archive over `bytes`, which it keeps; null with `error` set when the directory fails
    // the checks.
    static std::unique_ptr<BundleArchive> open(std::string bytes, const BundleLimits& limits, std::string& error);
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    // Sorted by name; folder entries left out.
    const std::vector<BundleEntry>& entries() const { return entries_; }
    // The entry's bytes, or nothing with `error` set when its data is broken or longer than
    // declared. Not for use from two threads at once.
    std::optional<std::string> read(const BundleEntry& entry, std::string& error) const;

private:
    explicit BundleArchive(std::string bytes);

    std::string bytes_;
    zip* archive_ = nullptr;
    std::vector<BundleEntry> entries_;
};

// Why an archive of `size` bytes is refused, or empty when it is not.
std::string archiveSizeError(std::uint64_t size, const BundleLimits& limits);

// True for a relative, "/"-separated path without empty, "." or ".." parts.
bool isSafeEntryName(std::string_view name);

}  // namespace engine
