/*
 * Reads "files.txt" manifests and works out which files an update has to download. The local text
 * goes through LocalManifest::parse into a digest map, and planUpdate walks the server text line
 * by line against that map, both relying on splitManifestLine. Parsing works on string views, so
 * the text behind them has to stay alive and unmoved; a finished UpdatePlan holds its own strings.
 * planUpdate takes paths and digests as written, while refuseContentPath and digestMatches are
 * separate checks for the code that stores the files.
 */
#include "hotupdate/Manifest.h"

#include "hotupdate/TextUtil.h"

#include "engine/base/TextCase.h"

#include <charconv>
#include <memory>
#include <unordered_set>

namespace quillmoor {
namespace {

// The update's own files in the content folder: a manifest that lists them would overwrite them.
constexpr std::string_view kReservedNames[] = {"files.txt", "version.txt", "files.txt.sig", ".staging",
                                               ".downloading", "update-commit.txt"};

// The characters a URL may carry unescaped. Explicit ranges are used so that the result does not
// depend on the locale.
bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

// Cuts at the first three bars and ignores what follows the third: "a/b.txt|ab12|34|x" has bars at
// 7, 12 and 15, giving the digest "ab12" and the size "34". The fields are views into line and are
// not trimmed.
std::optional<ManifestLine> splitManifestLine(std::string_view line) {
    size_t first = line.find('|');
    if (first == std::string_view::npos) return std::nullopt;
    ManifestLine out;
    out.path = line.substr(0, first);
    out.hasDigest = true;
    size_t second = line.find('|', first + 1);
    if (second == std::string_view::npos) {
        out.digest = line.substr(first + 1);
        return out;
    }
    out.digest = line.substr(first + 1, second - first - 1);
    size_t third = line.find('|', second + 1);
    out.size = line.substr(second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1);
    out.hasSize = true;
    return out;
}

std::optional<int64_t> parseManifestSize(std::string_view field) {
    field = trimSpace(field);
    if (field.empty()) return std::nullopt;
    int64_t value = 0;
    // Both tests are needed: the error catches text without digits and values beyond 64 bits, the
    // end pointer catches trailing characters as in "12k".
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

std::optional<std::string> refuseContentPath(std::string_view path) {
    if (path.empty()) return "the path is empty";
    if (path.front() == '/') return "the path is absolute";
    // Bytes are taken as unsigned so that UTF-8 bytes from 0x80 up are not negative and mistaken
    // for control characters.
    for (unsigned char c : path) {
        if (c == '\\') return "the path contains a backslash";
        if (c < 0x20 || c == 0x7f) return "the path contains a control character";
    }
    // Splitting on "/" makes ".." count only as a whole segment: "a/../b" is refused, "a..b" is
    // accepted. A trailing slash leaves an empty last segment and is refused too.
    auto segments = splitText(path, '/');
    for (auto segment : segments) {
        if (segment.empty()) return "the path has an empty segment";
        if (segment == "..") return "the path contains \"..\"";
    }
    // The update's own files lie directly in the content folder, so only the first segment is
    // compared: "version.txt" is refused, "data/version.txt" is not.
    for (auto reserved : kReservedNames)
        if (segments.front() == reserved) return "the path names one of the update's own files";
    return std::nullopt;
}

std::string percentEncodePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size() + path.size() / 4);
    for (unsigned char c : path) {
        if (c == '/' || isUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            // Each byte becomes a percent sign and two hex digits, high half first: a space (0x20)
            // gives "%20". A percent sign already in the path is encoded as well, since the path
            // is plain text and not yet a URL.
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

bool digestMatches(std::string_view manifestDigest, std::string_view actualHex) {
    manifestDigest = trimSpace(manifestDigest);
    // An empty manifest digest matches nothing, so a line without one cannot pass as verified.
    return !manifestDigest.empty() && engine::equalsIgnoringCase(manifestDigest, actualHex);
}

std::optional<LocalManifest> LocalManifest::parse(std::string text, std::string* error) {
    LocalManifest manifest;
    // The text moves to the heap before any view is taken. Views into a short std::string member
    // would dangle once the manifest is moved, as happens on return.
    manifest.text_ = std::make_unique<std::string>(std::move(text));
    std::string_view all = *manifest.text_;
    size_t start = 0;
    size_t lineNumber = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        std::string_view line = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++lineNumber;
        if (auto fields = splitManifestLine(line)) {
            // emplace leaves an existing entry alone and reports false, which is how a repeated
            // path is noticed, even when its digest is the same.
            if (!manifest.digests_.emplace(fields->path, fields->digest).second) {
                if (error) *error = "line " + std::to_string(lineNumber) + " repeats the path " + std::string(fields->path);
                return std::nullopt;
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return manifest;
}

const std::string_view* LocalManifest::find(std::string_view path) const {
    auto it = digests_.find(path);
    return it == digests_.end() ? nullptr : &it->second;
}

std::optional<UpdatePlan> planUpdate(const LocalManifest& local, std::string_view serverText, std::string* error) {
    UpdatePlan plan;
    // These views point into serverText, which outlives the call.
    std::unordered_map<std::string_view, std::string_view> seen;  // path -> digest, server lines
    size_t start = 0;
    size_t lineNumber = 0;
    auto fail = [&](std::string message) -> std::optional<UpdatePlan> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + message;
        return std::nullopt;
    };
    while (true) {
        size_t end = serverText.find('\n', start);
        std::string_view line =
            serverText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++lineNumber;
        // Lines without a bar are kept as well, so joining the list with "\n" gives back the exact
        // server text.
        plan.serverFileInfos.emplace_back(line);
        if (auto fields = splitManifestLine(line)) {
            auto [it, inserted] = seen.emplace(fields->path, fields->digest);
            if (!inserted) {
                // A repeat with the same digest is harmless and skipped, so the file is neither
                // planned nor counted twice; the size on the first line is the one used.
                if (it->second != fields->digest)
                    return fail("the path " + std::string(fields->path) + " is listed twice with different digests");
            } else {
                const std::string_view* localDigest = local.find(fields->path);
                // The comparison is exact, unlike digestMatches: a digest that differs only in
                // letter case plans a download.
                if (!localDigest || *localDigest != fields->digest) {
                    // A size is demanded only here, so an unchanged file may be listed without
                    // one.
                    if (!fields->hasSize) return fail("the changed file " + std::string(fields->path) + " has no size");
                    auto size = parseManifestSize(fields->size);
                    if (!size) return fail("the size of " + std::string(fields->path) + " is not a number");
                    plan.files.push_back({std::string(fields->path), std::string(fields->digest), *size});
                    plan.totalSize += *size;
                }
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return plan;
}

}  // namespace quillmoor
