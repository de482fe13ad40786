#include "engine/assets/BundleArchive.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

std::string zipErrorText(zip_error_t* error) { return zip_error_strerror(error); }

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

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

BundleContents readBundleArchive(std::string_view bytes, std::uint64_t maxTotalBytes) {
    BundleContents contents;
    // libzip takes zero bytes for an empty archive; a bundle file of zero bytes is a broken one.
    if (bytes.empty()) {
        contents.error = "not a readable zip archive: the file is empty";
        return contents;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        contents.error = "cannot read the archive: " + zipErrorText(&error);
        zip_error_fini(&error);
        return contents;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_source_free(source);
        contents.error = "not a readable zip archive: " + zipErrorText(&error);
        zip_error_fini(&error);
        return contents;
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::uint64_t total = 0;
    char buffer[64 * 1024];
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!rawName) {
            contents.error = "entry " + std::to_string(i) + " has no readable name";
            break;
        }
        std::string name = rawName;
        if (!name.empty() && name.back() == '/') {
            if (isSafeEntryName(std::string_view(name).substr(0, name.size() - 1))) continue;
        }
        if (!isSafeEntryName(name)) {
            contents.error = "entry \"" + name + "\" has an unsafe name";
            break;
        }
        std::unique_ptr<zip_file_t, FileCloser> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
        if (!file) {
            contents.error = "cannot open entry \"" + name + "\": " + zip_strerror(archive.get());
            break;
        }
        BundleEntry entry{std::move(name), {}};
        for (;;) {
            zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0) {
                contents.error = "cannot read entry \"" + entry.name + "\": " + zip_file_strerror(file.get());
                break;
            }
            if (n == 0) break;
            total += static_cast<std::uint64_t>(n);
            if (total > maxTotalBytes) {
                contents.error = "contents exceed " + std::to_string(maxTotalBytes) + " bytes";
                break;
            }
            entry.bytes.append(buffer, static_cast<size_t>(n));
        }
        if (!contents.error.empty()) break;
        contents.entries.push_back(std::move(entry));
    }
    if (!contents.error.empty()) {
        contents.entries.clear();
        return contents;
    }
    std::sort(contents.entries.begin(), contents.entries.end(),
              [](const BundleEntry& a, const BundleEntry& b) { return a.name < b.name; });
    auto repeated =
        std::adjacent_find(contents.entries.begin(), contents.entries.end(),
                           [](const BundleEntry& a, const BundleEntry& b) { return a.name == b.name; });
    if (repeated != contents.entries.end()) {
        contents.error = "entry \"" + repeated->name + "\" appears twice";
        contents.entries.clear();
    }
    return contents;
}

}  // namespace engine
