/*
 * Opens a zip held in memory through libzip and checks its whole directory before handing out an
 * archive; one bad entry refuses it all. Names, declared sizes, compression ratio, running total
 * and repeated names are tested without decompressing anything. Reading an entry later allocates
 * the declared size and checks that the data really has that length.
 */
#include "engine/assets/BundleArchive.h"

#include <zip.h>

#include <algorithm>

namespace engine {
namespace {

std::string zipErrorText(zip_error_t* error) { return zip_error_strerror(error); }

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back, unlike zip_close.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

// An empty result means the size is allowed, and a size equal to the limit passes. The loader job
// calls this with the file size before reading, and open calls it again with the bytes it got.
std::string archiveSizeError(std::uint64_t size, const BundleLimits& limits) {
    if (size <= limits.maxArchiveBytes) return {};
    return "the archive is " + std::to_string(size) + " bytes, beyond the limit of " +
           std::to_string(limits.maxArchiveBytes);
}

// Walks the parts between slashes. "ui/Panel" is tested as "ui" and "Panel"; "a//b" and "a/" fail
// on an empty part, and "a/../b" on the "..".
bool isSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    for (;;) {
        size_t end = name.find('/', start);
        std::string_view part =
            name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == ".." || part == ".") return false;
        // "C:" as the first part would be a drive on some systems.
        if (start == 0 && part.size() == 2 && part[1] == ':') return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::unique_ptr<BundleArchive> BundleArchive::open(std::string bytes, const BundleLimits& limits,
                                                   std::string& error) {
    // libzip takes zero bytes for an empty archive; a bundle file of zero bytes is a broken one.
    if (bytes.empty()) {
        error = "not a readable zip archive: the file is empty";
        return nullptr;
    }
    error = archiveSizeError(bytes.size(), limits);
    if (!error.empty()) return nullptr;
    // The archive reads from its own copy of the bytes, which stays where it is for its life.
    std::unique_ptr<BundleArchive> result(new BundleArchive(std::move(bytes)));
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 tells libzip not to free the buffer. bytes_ keeps owning it and has to outlive the
    // archive opened on it.
    zip_source_t* source = zip_source_buffer_create(result->bytes_.data(), result->bytes_.size(), 0, &zipError);
    if (!source) {
        error = "cannot read the archive: " + zipErrorText(&zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError));
    if (!archive) {
        // A successful open takes over the source; after a failed one it is still ours to free.
        zip_source_free(source);
        error = "not a readable zip archive: " + zipErrorText(&zipError);
        zip_error_fini(&zipError);
        return nullptr;
    }
    zip_error_fini(&zipError);

    std::vector<BundleEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName) {
            error = "entry " + std::to_string(i) + " has no readable name";
            return nullptr;
        }
        std::string name = rawName;
        // A folder entry such as "ui/" is checked as "ui" and skipped, so it never reaches the
        // size limits or the entry list. One with a bad name, such as "../", falls through and is
        // refused below.
        if (!name.empty() && name.back() == '/') {
            if (isSafeEntryName(std::string_view(name).substr(0, name.size() - 1))) continue;
        }
        if (!isSafeEntryName(name)) {
            error = "entry \"" + name + "\" has an unsafe name";
            return nullptr;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A size field means something only when its valid bit is set, so both bits are required
        // before the limits are applied.
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            !(stat.valid & ZIP_STAT_COMP_SIZE)) {
            error = "entry \"" + name + "\" has no readable size";
            return nullptr;
        }
        if (stat.size > limits.maxEntryBytes) {
            error = "entry \"" + name + "\" is " + std::to_string(stat.size) + " bytes, beyond the limit of " +
                    std::to_string(limits.maxEntryBytes);
            return nullptr;
        }
        // Divided, not multiplied, so that no declared size can overflow the test.
        if (stat.size > limits.ratioFreeBytes && stat.size / std::max<std::uint64_t>(stat.comp_size, 1) >
                                                     limits.maxCompressionRatio) {
            // The division rounds down: with a limit of 100, 1009 bytes from 10 give 100 and pass,
            // while 1010 give 101 and are refused. Entries no larger than ratioFreeBytes skip the
            // test, and a compressed size of 0 counts as 1.
            error = "entry \"" + name + "\" expands from " + std::to_string(stat.comp_size) + " to " +
                    std::to_string(stat.size) + " bytes, beyond the compression ratio limit of " +
                    std::to_string(limits.maxCompressionRatio);
            return nullptr;
        }
        // Testing after each addition keeps the earlier sum within maxTotalBytes, so the total
        // cannot wrap as long as the entry and total limits together fit in 64 bits.
        total += stat.size;
        if (total > limits.maxTotalBytes) {
            error = "contents exceed " + std::to_string(limits.maxTotalBytes) + " bytes";
            return nullptr;
        }
        entries.push_back({std::move(name), stat.size, stat.comp_size, index});
    }
    // Sorting puts equal names side by side, so one pass finds repeats. The comparison is by exact
    // bytes: "A.txt" and "a.txt" are two entries. Each entry carries its zip index, because its
    // position no longer matches the directory.
    std::sort(entries.begin(), entries.end(),
              [](const BundleEntry& a, const BundleEntry& b) { return a.name < b.name; });
    auto repeated = std::adjacent_find(entries.begin(), entries.end(),
                                       [](const BundleEntry& a, const BundleEntry& b) { return a.name == b.name; });
    if (repeated != entries.end()) {
        error = "entry \"" + repeated->name + "\" appears twice";
        return nullptr;
    }
    // Ownership moves only after every check. On an earlier return the local archive is destroyed
    // before result, and so before the bytes it reads from.
    result->archive_ = archive.release();
    result->entries_ = std::move(entries);
    return result;
}

BundleArchive::BundleArchive(std::string bytes) : bytes_(std::move(bytes)) {}

BundleArchive::~BundleArchive() {
    // Done in the destructor body, while bytes_ still exists, since the archive reads from that
    // buffer.
    if (archive_) zip_discard(archive_);
}

// The entry must come from this same archive, as it is opened by its index.
std::optional<std::string> BundleArchive::read(const BundleEntry& entry, std::string& error) const {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_, entry.index, 0));
    if (!file) {
        error = "cannot open entry \"" + entry.name + "\": " + zip_strerror(archive_);
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(entry.size), '\0');
    std::uint64_t got = 0;
    // One read past the declared end: the checksum is tested there, and more data is refused.
    for (;;) {
        char extra;
        // For 5 declared bytes, the loop reads until got is 5, then asks for one more: 0 ends it
        // with a match, while 1 makes got 6 and fails the test below. Data that stops at 3 fails
        // there too. The extra byte goes into its own variable, so the buffer is never overrun.
        const bool pastEnd = got == entry.size;
        zip_int64_t n = pastEnd ? zip_fread(file.get(), &extra, 1)
                                : zip_fread(file.get(), bytes.data() + got, entry.size - got);
        if (n < 0) {
            error = "cannot read entry \"" + entry.name + "\": " + zip_file_strerror(file.get());
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::uint64_t>(n);
        if (pastEnd) break;
    }
    if (got != entry.size) {
        error = "entry \"" + entry.name + "\" does not hold the " + std::to_string(entry.size) +
                " bytes its directory entry declares";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace engine
