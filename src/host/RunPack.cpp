/*
 * Packs a content folder under a version, with an optional signing key, and reports the outcome as
 * a printed line and an exit status.
 */
#include "engine/base/Files.h"
#include "hotupdate/ContentPacker.h"
#include "host/RunOptions.h"

#include <cstdio>

namespace quillmoor {

int runPack(const std::string& dir, const std::string& version, const std::string& signingKeyFile,
            const std::vector<std::string>& excludes) {
    try {
        PackOptions options;
        // The option takes the key's contents, not its file name; without a file name it stays
        // empty. An unreadable key file ends in the catch below, before packing starts.
        options.signingKeyPem = signingKeyFile.empty() ? std::string() : engine::files::readBytes(signingKeyFile);
        options.excludes = excludes;
        PackResult result = packContentFolder(dir, version, options);
        std::printf("packed %zu files (%llu bytes) in %s as version %s%s\n", result.files,
                    static_cast<unsigned long long>(result.bytes), dir.c_str(), version.c_str(),
                    result.signed_ ? ", manifest signed" : "");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmoor pack: %s\n", e.what());
        return 1;
    }
}

}  // namespace quillmoor
