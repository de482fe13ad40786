#include "engine/assets/BundleWriter.h"

#include <zip.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

namespace engine {
namespace {

// 2026-12-24 00:00:00 in the archive's DOS format; set as such so that no time zone changes it.
constexpr zip_uint16_t kFixedDosTime = 0;
constexpr zip_uint16_t kFixedDosDate = ((2026 - 1980) << 9) | (12 << 5) | 24;

struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Everything written into `buffer`, which must be closed and kept.
std::optional<std::string> bufferBytes(zip_source_t* buffer, std::string& error) {
    if (zip_source_open(buffer) != 0) {
        error = std::string("cannot read the written archive: ") + zip_error_strerror(zip_source_error(buffer));
        return std::nullopt;
    }
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const zip_int64_t n = zip_source_read(buffer, chunk, sizeof chunk);
        if (n < 0) {
            error = std::string("cannot read the written archive: ") + zip_error_strerror(zip_source_error(buffer));
            zip_source_close(buffer);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    zip_source_close(buffer);
    return bytes;
}

// The archive of `files` (sorted by name), each deflated unless `stored` holds its name.
std::optional<std::string> writeArchive(const std::vector<BundleFile>& files, const std::set<std::string>& stored,
                                        std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &zipError));
    zip_t* archive = buffer ? zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &zipError) : nullptr;
    if (!archive) {
        error = std::string("cannot start an archive: ") + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return std::nullopt;
    }
    zip_error_fini(&zipError);
    // The archive takes a reference on the buffer and drops it when it closes; ours keeps it.
    zip_source_keep(buffer.get());

    auto fail = [&](const std::string& what) {
        error = what + ": " + zip_strerror(archive);
        zip_discard(archive);
        return std::nullopt;
    };
    for (const BundleFile& file : files) {
        zip_source_t* data = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
        if (!data) return fail("cannot add \"" + file.name + "\"");
        const zip_int64_t index = zip_file_add(archive, file.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            return fail("cannot add \"" + file.name + "\"");
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, at, stored.count(file.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(archive, at, kFixedDosTime, kFixedDosDate, 0) != 0)
            return fail("cannot set up \"" + file.name + "\"");
    }
    if (zip_close(archive) != 0) return fail("cannot write the archive");

    return bufferBytes(buffer.get(), error);
}

}  // namespace

std::optional<std::string> writeBundle(std::vector<BundleFile> files, const BundleLimits& limits, std::string& error) {
    if (files.empty()) {
        error = "no files to put in the bundle";  // an archive without entries is no readable zip
        return std::nullopt;
    }
    std::sort(files.begin(), files.end(), [](const BundleFile& a, const BundleFile& b) { return a.name < b.name; });
    for (size_t i = 0; i < files.size(); ++i) {
        if (!isSafeEntryName(files[i].name)) {
            error = "\"" + files[i].name + "\" is no name a bundle may hold (a relative path with '/', "
                    "no empty, \".\" or \"..\" parts, no backslash or drive)";
            return std::nullopt;
        }
        if (i > 0 && files[i].name == files[i - 1].name) {
            error = "\"" + files[i].name + "\" is there twice";
            return std::nullopt;
        }
    }

    std::optional<std::string> bytes = writeArchive(files, {}, error);
    if (!bytes) return std::nullopt;
    // An entry that deflates beyond the loader's compression ratio (a large blank texture) is
    // stored as it is instead, so that the loader takes what a bomb would not get past.
    BundleLimits anyRatio = limits;
    anyRatio.maxCompressionRatio = std::numeric_limits<std::uint64_t>::max();
    std::set<std::string> stored;
    std::string unused;  // what fails here fails the last check below too, which tells it
    if (auto written = BundleArchive::open(*bytes, anyRatio, unused)) {
        for (const BundleEntry& entry : written->entries())
            if (entry.size > limits.ratioFreeBytes &&
                entry.size / std::max<std::uint64_t>(entry.compressedSize, 1) > limits.maxCompressionRatio)
                stored.insert(entry.name);
    }
    if (!stored.empty()) {
        bytes = writeArchive(files, stored, error);
        if (!bytes) return std::nullopt;
    }
    // What the loader would refuse (sizes, compression ratio) is found by the loader itself.
    std::string refusal;
    if (!BundleArchive::open(*bytes, limits, refusal)) {
        error = "a bundle the loader refuses: " + refusal;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace engine
