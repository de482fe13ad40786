#pragma once
// Writing a bundle file: the zip archive that BundleArchive reads. Entries go in name order,
// deflated (stored, when deflating beats the loader's compression ratio), all with one fixed
// time, so the same assets always give the same bytes (a bundle in a release is compared by its
// digest, and an unchanged one must not be downloaded again).
#include "engine/assets/BundleArchive.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct BundleFile {
    std::string name;  // the entry path, "/"-separated
    std::string bytes;
};

// The archive's bytes, or nothing with `error` set: for no files at all, a name that BundleArchive would refuse
// or that repeats, and for an archive that it would not open within `limits`.
std::optional<std::string> writeBundle(std::vector<BundleFile> files, const BundleLimits& limits, std::string& error);

}  // namespace engine
