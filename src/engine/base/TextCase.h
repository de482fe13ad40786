#pragma once
// Case folding of ASCII letters (names, extensions, schemes, header names, hex digits, locale
// tags); other bytes are left as they are, whatever the process's locale.
#include <algorithm>
#include <string>
#include <string_view>

namespace engine {

constexpr char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toLowerAscii(c);
    return out;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

}  // namespace engine
