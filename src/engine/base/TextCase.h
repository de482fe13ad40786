#pragma once
// Case folding of ASCII letters (names, extensions, schemes, locale tags); other bytes unchanged.
#include <string>
#include <string_view>

namespace engine {

inline std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace engine
