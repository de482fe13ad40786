#pragma once
// The content manifest "files.txt": one line per file, "path|md5|size". The local manifest is read
// for its digests; the server manifest is compared with it to plan an update. Paths and digests
// come from outside, so both are checked before they decide where a file goes or whether its bytes
// are used.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillmoor {

struct ManifestLine {
    std::string_view path;
    std::string_view digest;  // empty when the line has only a path
    std::string_view size;    // the third field as written ("\r" and all); empty when absent
    bool hasDigest = false;
    bool hasSize = false;
};

// nullopt for a line without "|" (blank lines included), which every reader skips.
std::optional<ManifestLine> splitManifestLine(std::string_view line);
// The size field as a 64-bit decimal integer; surrounding white space (a final "\r") is allowed.
std::optional<int64_t> parseManifestSize(std::string_view field);

// Why a manifest path may not name a file below the content folder (absolute, "..", a backslash,
// an empty segment, a control character, or one of the update's own files), or nullopt.
std::optional<std::string> refuseContentPath(std::string_view path);
// The path as it goes into a URL: every segment percent-encoded, "/" kept between them.
std::string percentEncodePath(std::string_view path);
// A manifest digest against a computed one: hex compared without regard to case, white space
// around the manifest's text ignored.
bool digestMatches(std::string_view manifestDigest, std::string_view actualHex);

// The digest of every path of the local manifest. The map's views point into text().
class LocalManifest {
public:
    // A repeated path is an error: the text is not a manifest this shell wrote.
    static std::optional<LocalManifest> parse(std::string text, std::string* error);
    LocalManifest() = default;
    LocalManifest(LocalManifest&&) = default;
    LocalManifest& operator=(LocalManifest&&) = default;
    LocalManifest(const LocalManifest&) = delete;
    LocalManifest& operator=(const LocalManifest&) = delete;

    // The digest recorded for path, or nullptr.
    const std::string_view* find(std::string_view path) const;
    size_t size() const { return digests_.size(); }

private:
    std::unique_ptr<std::string> text_;  // heap-held so that moves keep the views valid
    std::unordered_map<std::string_view, std::string_view> digests_;
};

struct PlannedFile {
    std::string path;
    std::string digest;
    int64_t size = 0;
};

// What the server manifest asks of this device.
struct UpdatePlan {
    std::vector<std::string> serverFileInfos;  // the server text split at "\n", stored at the end
    std::vector<PlannedFile> files;            // to download, in server order, each path once
    int64_t totalSize = 0;                     // sum of their size fields (display and disk check)
};

// Every server line whose path is new locally or whose digest differs (exact text) is planned.
// nullopt with *error for a server manifest that cannot be followed: a changed line without a
// size or with a size that is not a number, or a path listed twice with different digests.
std::optional<UpdatePlan> planUpdate(const LocalManifest& local, std::string_view serverText, std::string* error);

}  // namespace quillmoor
