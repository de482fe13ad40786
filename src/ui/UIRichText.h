#pragma once
// The rich-text label. For now this holds the types its markup parser shares with it: the tag
// kinds and the effect records. The component itself (text graphic, mesh rebuild, character
// cache) joins this class with the renderer; the types stay where they are.
#include "engine/base/Math.h"

#include <cstdint>

namespace quillmoor {

class UIRichText {
public:
    // Markup tags. Color, B, I and Size are generator tags: the text generator interprets them,
    // so they stay in the parsed text. The others are effect tags, drawn by the label.
    enum class Tags : int32_t {
        Unknown = 0,
        Color = 1,
        B = 2,
        I = 3,
        Size = 4,
        Image = 5,
        Shadow = 6,
        Outline = 7,
        Text = 8,
        Gradient = 9,
        Underline = 10,
        Click = 11,
        _Count = 12,
    };

    static constexpr bool isGeneratorTag(Tags t) { return t >= Tags::Color && t <= Tags::Size; }

    // One tag of the markup. For an effect tag, [ia, ib) are the characters of the parsed text
    // it covers; for a generator tag, ia is the source byte of its '<'.
    struct Effect {
        Tags tag = Tags::Unknown;
        int32_t ia = 0;
        int32_t ib = 0;
        uint8_t deep = 0;      // how many tags were open when it opened (modulo 256)
        float w = 0, h = 0;
        float size = 0;        // outline offset, in text-generator units
        int32_t precision = 0; // outline: extra copies per quadrant
        engine::Color color{0, 0, 0, 0};   // outline colour; gradient colour at the line's top
        engine::Color color2{0, 0, 0, 0};  // gradient colour at the line's bottom
    };
};

}  // namespace quillmoor
