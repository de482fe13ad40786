#pragma once
// Makes a content release from a folder: "files.txt" lists every file below it (path|md5|size,
// sorted by path) except the update's own files, "version.txt" holds the version text, and with a
// signing key "files.txt.sig" holds the manifest's Ed25519 signature.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace quillmoor {

class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PackResult {
    size_t files = 0;
    uint64_t bytes = 0;
    bool signed_ = false;
};

// PackError for a version that is not four integers, a file name that the update would refuse,
// an unusable key, or a folder that cannot be read or written.
PackResult packContentFolder(const std::string& dir, const std::string& version,
                             const std::string& signingKeyPem = {});

}  // namespace quillmoor
