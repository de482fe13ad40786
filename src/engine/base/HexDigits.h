#pragma once
// The hex digits of colour texts such as "#ff8000", in either case. How many digits a channel
// takes and how short forms expand are each reader's own rules.
#include <optional>

namespace engine {

// The value of one hex digit; none for any other character.
constexpr std::optional<int> hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// The byte of two hex digits, high first; none when either is not a hex digit.
constexpr std::optional<int> hexByte(char high, char low) {
    const auto h = hexDigitValue(high);
    const auto l = hexDigitValue(low);
    if (!h || !l) return std::nullopt;
    return *h * 16 + *l;
}

}  // namespace engine
