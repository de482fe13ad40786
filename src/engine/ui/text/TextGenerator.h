#pragma once
// Lays out one UTF-8 string with a Font: shaping (HarfBuzz), word wrap, alignment in the
// rectangle, and one quad per character. A character is a code point as engine/ui/text/Utf8.h
// counts them, and verts() holds exactly 4 vertices for each, in character order, whatever
// shaping does: the first code point of a shaping cluster carries its glyph and the others get
// empty quads, as do spaces, line breaks, control characters and, with rich text on, the
// characters of the tags <color=...>, <b>, <i>, <size=...> and their closing tags (which it
// interprets). An empty quad has all four vertices at the pen position on the baseline.
//
// Vertices of a quad: top left, top right, bottom right, bottom left. Positions are in pixels
// (units x scaleFactor), Y up, relative to the pivot of the rectangle; texture coordinates are
// into the font's atlas at the end of populate(), v = 0 at its top row.
//
// Every buffer is kept between calls: populating an unchanged text again allocates nothing
// (adding new glyphs to the font's atlas excepted).
#include "engine/base/UIVertex.h"
#include "engine/ui/text/TextGenerationSettings.h"

#include <cstdint>
#include <string_view>
#include <vector>

typedef struct hb_buffer_t hb_buffer_t;

namespace engine {

struct TextLine {
    int startCharIdx = 0;  // first character of the line
    int height = 0;        // pixels, line spacing included
    float topY = 0;        // pixels, same space as the vertices
};

class TextGenerator {
public:
    TextGenerator();
    ~TextGenerator();
    TextGenerator(const TextGenerator&) = delete;
    TextGenerator& operator=(const TextGenerator&) = delete;

    // False (with empty results) when the settings have no loaded font.
    bool populate(std::string_view utf8, const TextGenerationSettings& settings);

    const std::vector<UIVertex>& verts() const { return verts_; }
    const std::vector<TextLine>& lines() const { return lines_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    int characterCount() const { return static_cast<int>(chars_.size()); }
    // Characters before the first line that does not fit the rectangle under the vertical
    // overflow setting (all of them with Overflow).
    int characterCountVisible() const { return visibleChars_; }
    // Where a caret before character `index` stands, in pixels like the vertices: its x, its
    // line, and the advance of the character after it (0 at the end). index == characterCount()
    // is after the last character (at the start of a line of its own when the text ends with a
    // line break); other indexes outside the text are clamped.
    struct CaretPlace {
        float x = 0;
        int line = 0;
        float advance = 0;
    };
    CaretPlace caretPlace(int index) const;
    // Width of the widest line and height of all lines, in pixels.
    float preferredWidth() const { return preferredWidth_; }
    float preferredHeight() const { return preferredHeight_; }

private:
    struct Char {
        char32_t code = 0;
        Color32 color;
        uint8_t style = 0;      // FontStyle bits
        bool markup = false;    // a generator tag's character: no glyph, no advance
        int pixelSize = 0;
        uint32_t glyph = 0;
        bool hasGlyph = false;
        float dx = 0, dy = 0;   // glyph offset from the pen
        float advance = 0;
        float penX = 0;         // after layout, relative to the line start
        int line = 0;
        const void* image = nullptr;  // Font::Glyph in the atlas, or null when nothing is drawn
    };
    struct GeneratorTag {
        enum Kind : uint8_t { Color, Bold, Italic, Size } kind = Bold;
        bool closing = false;
        Color32 color;
        float size = 0;
    };
    struct Frame {  // the rectangle, in pixels
        float left = 0, width = 0, bottom = 0, top = 0;
    };

    void decode(std::string_view utf8);
    void applyStyles(const TextGenerationSettings& s);
    // Length in characters of the generator tag that starts at chars_[at] ('<'), 0 if none.
    size_t readGeneratorTag(size_t at, GeneratorTag& tag) const;
    void shape(Font& font);
    void shapeRun(Font& font, size_t begin, size_t end, int script);
    void breakLines(float width, bool wrap);
    void placeLines(const Font& font, const TextGenerationSettings& s, const Frame& frame);
    void emit(Font& font);

    std::vector<Char> chars_;
    std::vector<uint32_t> codes_;   // the code points, for the shaper's context
    std::vector<Color32> colorStack_;
    std::vector<int> sizeStack_;
    std::vector<float> lineX_;
    std::vector<float> lineBaseline_;
    int basePixels_ = 0;
    std::vector<UIVertex> verts_;
    std::vector<TextLine> lines_;
    hb_buffer_t* buffer_ = nullptr;
    int visibleChars_ = 0;
    float preferredWidth_ = 0, preferredHeight_ = 0;
};

}  // namespace engine
