/*
 * Reads a folder's files into memory, less the excluded ones, and writes them out as one bundle.
 * Failures are thrown as exceptions inside the function and end in one catch, which prints the
 * reason and gives status 1.
 */
#include "engine/assets/BundleWriter.h"
#include "engine/base/Files.h"
#include "hotupdate/ContentPacker.h"
#include "host/RunOptions.h"

#include <cstdio>

namespace quillmoor {

int runBundle(const std::string& dir, const std::string& output, const std::vector<std::string>& excludes) {
    try {
        if (!engine::files::isDirectory(dir)) throw engine::FileError("no folder " + dir);
        // The root ends in "/" because relative names are appended to it directly below.
        const std::string root = dir.back() == '/' ? dir : dir + "/";
        const std::vector<std::string> patterns = packExclusions(root, excludes);
        std::vector<engine::BundleFile> files;
        uint64_t bytes = 0;
        for (const std::string& relative : engine::files::listFilesRecursive(root)) {
            if (isExcludedFromPack(relative, patterns)) continue;
            files.push_back({relative, engine::files::readBytes(root + relative)});
            bytes += files.back().bytes.size();
        }
        if (files.empty()) throw engine::FileError(dir + " holds no files to bundle");
        // Counted now, since the vector is moved into writeBundle and the summary line still needs
        // the number.
        const size_t count = files.size();
        std::string error;
        std::optional<std::string> archive = engine::writeBundle(std::move(files), engine::BundleLimits{}, error);
        // writeBundle reports failure by an empty result and a text, which joins the exception
        // path here.
        if (!archive) throw engine::FileError(dir + ": " + error);
        engine::files::writeAtomic(output, *archive);
        std::printf("bundled %zu files (%llu bytes) of %s into %s (%zu bytes)\n", count,
                    static_cast<unsigned long long>(bytes), dir.c_str(), output.c_str(), archive->size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmoor bundle: %s\n", e.what());
        return 1;
    }
}

}  // namespace quillmoor
