#include "app/Colors.h"

#include "engine/base/HexDigits.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace quillmoor {
namespace {

// The channel's byte text; a negative value shows as its 32-bit two's complement.
std::string channelHex(float channel) {
    const auto value = static_cast<int64_t>(std::nearbyint(static_cast<double>(channel * 255.0f)));
    return fmt::format("{:02X}", static_cast<uint32_t>(value));
}

// The byte of the two digits at `at`; none when they are missing or not hex.
std::optional<int> byteAt(std::string_view text, size_t at) {
    if (at + 2 > text.size()) return std::nullopt;
    return engine::hexByte(text[at], text[at + 1]);
}

}  // namespace

std::string Colors::color2hex(engine::Color color) {
    return "#" + channelHex(color.r) + channelHex(color.g) + channelHex(color.b) + channelHex(color.a);
}

engine::Color Colors::hex2color(std::string hex) {
    if (!hex.empty() && hex.front() == '#') hex.erase(0, 1);
    if (hex.size() == 3 || hex.size() == 4) {
        std::string padded;
        for (char c : hex) {
            padded.push_back(c);
            padded.push_back('0');
        }
        hex = std::move(padded);
    }
    const auto r = byteAt(hex, 0);
    const auto g = byteAt(hex, 2);
    const auto b = byteAt(hex, 4);
    std::optional<int> a = 255;
    if (hex.size() >= 7) a = byteAt(hex, 6);
    if (!r || !g || !b || !a) return engine::Color::black();
    return {*r / 255.0f, *g / 255.0f, *b / 255.0f, *a / 255.0f};
}

}  // namespace quillmoor
