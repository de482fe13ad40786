/*
 * Turns bytes into upper-case hex pairs with single spaces between them, and such text back into
 * bytes.
 */
#pragma once
// Hex text of bytes ("00 03 61") and back, for readable expectations.
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace nettest {

inline std::string hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Splits at white space only: "81 AA" gives two bytes, while "81AA" is one number cut to AA. A
// word that is not hex makes stoul throw.
inline std::vector<uint8_t> bytes(std::string_view hexText) {
    std::vector<uint8_t> out;
    std::istringstream in{std::string(hexText)};
    std::string pair;
    while (in >> pair) out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

}  // namespace nettest
