#pragma once
// Makes a content release from a folder: "files.txt" lists every file below it (path|md5|size,
// sorted by path) except the update's own files, "version.txt" holds the version text, and with a
// signing key "files.txt.sig" holds the manifest's Ed25519 signature.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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

// Editor and system leftovers never go into a release: `.git/`, `*.swp`, `*~`, `.DS_Store`, and
// the patterns of `excludes` and of the folder's `.packignore` (one a line; `#` starts a comment).
// A pattern without a slash matches a file or folder name anywhere; one ending in a slash, folders
// only; one with a slash inside, the path from the folder (shell wildcards, `*` stays inside a
// folder name).
//
// PackError for a version that is not four integers, a file name that the update would refuse, a
// Lua file that does not compile (file, line and message), an unusable key, or a folder that
// cannot be read or written.
struct PackOptions {
    std::string signingKeyPem;  // empty: no signature
    std::vector<std::string> excludes;
    bool checkScripts = true;  // compile every Lua file first
};
PackResult packContentFolder(const std::string& dir, const std::string& version, const PackOptions& options = {});

// The patterns that leave files of the folder `root` ("/"-terminated) out: the leftovers above,
// `excludes`, and the lines of its `.packignore`. Bundles are made with the same.
std::vector<std::string> packExclusions(const std::string& root, const std::vector<std::string>& excludes);

// Whether `relative` (a file's path below the folder, with '/') is left out by `patterns`.
bool isExcludedFromPack(const std::string& relative, const std::vector<std::string>& patterns);

}  // namespace quillmoor
