#pragma once
// Colours as hex text for the scripts: "#RRGGBBAA" out, "#RGB", "#RGBA", "#RRGGBB" and
// "#RRGGBBAA" in (the "#" optional).
#include "engine/base/Math.h"

#include <string>

namespace quillmoor {

class Colors {
public:
    // Each channel times 255, rounded half to even and not clamped, as two or more upper-case
    // hex digits: opaque white is "#FFFFFFFF".
    static std::string color2hex(engine::Color color);
    // Short forms get a "0" after each digit ("abc" is a0b0c0, not aabbcc); alpha is 255 without
    // digits 7-8. Any text that does not parse gives opaque black.
    static engine::Color hex2color(std::string hex);
};

}  // namespace quillmoor
