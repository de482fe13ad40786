#pragma once
// Characters of UI text. A character starts at every byte that is not a UTF-8 continuation byte
// (0x80..0xBF) and takes the continuation bytes after it. For well-formed UTF-8 that is exactly
// one code point per character; for broken bytes it keeps the count additive (the characters of
// a concatenation are the characters of its parts), which lets a markup parser count output
// characters while it appends pieces, and the text generator agree with it quad for quad.
#include <cstddef>
#include <string_view>

namespace engine::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

inline constexpr bool startsChar(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

inline size_t countChars(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += startsChar(c);
    return n;
}

// Decodes the character that starts at or after `pos` (leading continuation bytes are skipped)
// and moves `pos` past it. Malformed sequences (overlong, surrogates, beyond U+10FFFF, wrong
// length) decode to U+FFFD. Call only while pos < text.size() and the rest holds a character.
inline char32_t decode(std::string_view text, size_t& pos) {
    while (pos < text.size() && !startsChar(text[pos])) ++pos;
    if (pos >= text.size()) return kReplacement;
    auto lead = static_cast<unsigned char>(text[pos++]);
    size_t tail = 0;
    while (pos + tail < text.size() && !startsChar(text[pos + tail])) ++tail;
    size_t want;
    char32_t cp;
    char32_t minimum;
    if (lead < 0x80) { want = 0; cp = lead; minimum = 0; }
    else if ((lead & 0xE0) == 0xC0) { want = 1; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { want = 2; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { want = 3; cp = lead & 0x07; minimum = 0x10000; }
    else { pos += tail; return kReplacement; }
    if (tail != want) { pos += tail; return kReplacement; }
    for (size_t k = 0; k < want; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

// True when another character starts at or after pos.
inline bool hasChar(std::string_view text, size_t pos) {
    for (; pos < text.size(); ++pos)
        if (startsChar(text[pos])) return true;
    return false;
}

}  // namespace engine::utf8
