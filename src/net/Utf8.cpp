#include "net/Utf8.h"

#include <cstdint>

namespace quillmoor::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `i`, or 0 with `bad` set to the length of the maximal
// ill-formed part to replace (at least 1).
size_t sequenceAt(std::string_view s, size_t i, size_t& bad) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b0 = byte(i);
    if (b0 < 0x80) return 1;
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        // A surrogate in UTF-8 form (ED A0..BF xx) is one unpaired surrogate: one replacement.
        if (b0 == 0xED && i + 2 < s.size() && byte(i + 1) >= 0xA0 && byte(i + 2) >= 0x80 && byte(i + 2) <= 0xBF) {
            bad = 3;
            return 0;
        }
        need = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // excludes the surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    size_t k = 1;
    for (; k < need; ++k) {
        if (i + k >= s.size()) break;
        uint8_t b = byte(i + k);
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
    }
    if (k == need) return need;
    bad = k;
    return 0;
}

}  // namespace

std::optional<size_t> firstInvalid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t bad = 0;
        size_t n = sequenceAt(text, i, bad);
        if (n == 0) return i;
        i += n;
    }
    return std::nullopt;
}

std::string sanitize(std::string_view text) {
    if (!firstInvalid(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        size_t bad = 0;
        size_t n = sequenceAt(text, i, bad);
        if (n) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out.append(kReplacement);
            i += bad;
        }
    }
    return out;
}

size_t sanitizedLength(std::string_view text) {
    size_t length = 0;
    for (size_t i = 0; i < text.size();) {
        size_t bad = 0;
        size_t n = sequenceAt(text, i, bad);
        length += n ? n : kReplacement.size();
        i += n ? n : bad;
    }
    return length;
}

}  // namespace quillmoor::utf8
