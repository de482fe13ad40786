/*
 * Reads a version text field by field and ranks two versions, first by a number composed of three
 * fields, then by the fourth.
 */
#include "hotupdate/ContentVersion.h"

#include "hotupdate/TextUtil.h"

#include <charconv>

namespace quillmoor {
namespace {

// std::from_chars takes neither white space nor "+", so both are removed first. Overflow and
// leftover characters, as in "3x", give nullopt.
std::optional<int32_t> parseField(std::string_view field) {
    field = trimSpace(field);
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    int32_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<ContentVersion> ContentVersion::parse(std::string_view text) {
    int32_t fields[4];
    size_t count = 0;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Refuses a fifth field before it could be written past the array. A trailing dot, as in
        // "1.2.3.", fails as an empty field.
        if (count == 4) return std::nullopt;
        auto value = parseField(part);
        if (!value) return std::nullopt;
        fields[count++] = *value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count != 4) return std::nullopt;
    return ContentVersion{fields[0], fields[1], fields[2], fields[3]};
}

int32_t ContentVersion::composed() const {
    // Unsigned arithmetic wraps by definition; the conversion back is two's complement (C++20).
    uint32_t value = static_cast<uint32_t>(a) * 1000000u + static_cast<uint32_t>(b) * 10000u +
                     static_cast<uint32_t>(c) * 100u;
    return static_cast<int32_t>(value);
}

VersionVerdict compareVersions(const ContentVersion& local, const ContentVersion& server) {
    int32_t l = local.composed();
    int32_t s = server.composed();
    if (l < s) return VersionVerdict::ApplicationOutdated;
    if (l == s && local.d < server.d) return VersionVerdict::ContentUpdate;
    return VersionVerdict::NoContentUpdate;
}

}  // namespace quillmoor
