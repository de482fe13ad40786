#pragma once
// Writes zip archives for tests (asset bundles, packaged content) with libzip.
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name in the archive, bytes

// Writes a zip archive at `path` with the given entries, names taken as they are; deflated unless
// stored. Fails the test (non-fatally for the caller) when libzip refuses.
void writeZip(const std::string& path, const ZipEntries& entries, bool stored = false);

}  // namespace testsupport
