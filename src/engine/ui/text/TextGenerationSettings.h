#pragma once
// What a text generator needs to lay out one string: the font and its size, the rectangle and how
// text sits in it, and the default colour and style of the characters.
#include "engine/base/Math.h"

#include <cstdint>

namespace engine {

class Font;

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class HorizontalWrapMode : uint8_t { Wrap, Overflow };
enum class VerticalWrapMode : uint8_t { Truncate, Overflow };

enum class FontStyle : uint8_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct TextGenerationSettings {
    Font* font = nullptr;
    int fontSize = 14;           // in units; glyphs are rendered at fontSize x scaleFactor pixels
    float lineSpacing = 1.0f;    // multiplies each line's height
    bool richText = true;        // interpret <color>, <b>, <i> and <size>
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Vector2 generationExtents;   // the rectangle's size, in units
    Vector2 pivot{0.5f, 0.5f};   // where the origin of the output lies in the rectangle (0..1)
    Color color = Color::white();
    FontStyle fontStyle = FontStyle::Normal;
    float scaleFactor = 1.0f;    // pixels per unit
};

}  // namespace engine
