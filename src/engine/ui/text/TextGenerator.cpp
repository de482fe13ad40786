/*
 * Turns UTF-8 text with optional style tags into four vertices per code point, together with line
 * and caret data, in pixels around the pivot. populate() runs fixed stages in order: decode,
 * style, shape, break into lines, place the lines, write vertices. Each stage builds on what
 * earlier ones left in chars_, where an entry's index is its code point's index, so a stage may
 * not insert or remove entries. Caret places can be asked for once populate() has succeeded. The
 * results and the HarfBuzz buffer are reused from text to text, so a generator lays out one text
 * at a time.
 */
#include "engine/ui/text/TextGenerator.h"

#include "engine/base/HexDigits.h"
#include "engine/ui/text/Font.h"
#include "engine/ui/text/Utf8.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace engine {

namespace {

// Besides the ASCII space, a line may break after an ideographic space or a zero-width space. A
// no-break space (0xA0) is blank when widths are measured but gives no place to break.
bool isBreakingSpace(char32_t c) { return c == ' ' || c == 0x3000 || c == 0x200B; }
bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }
bool isBlank(char32_t c) { return isBreakingSpace(c) || isControl(c) || c == 0xA0; }

// NaN would pass through std::clamp unchanged, and converting it to int is undefined, so sizes and
// positions from the settings are filtered here first.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A size of 14 units at scale 1.5 is 21 pixels. Results below one pixel become 1, as does a
// product that is not finite.
int pixelsFor(float units, float scale) {
    float px = std::round(finiteOr(units * scale, 1.0f));
    return static_cast<int>(std::clamp(px, 1.0f, static_cast<float>(Font::kMaxPixelSize)));
}

// A script that decides how a run is shaped; common and inherited characters (spaces, digits,
// combining marks) take the script of their neighbours.
hb_script_t decidingScript(char32_t c) {
    // HB_SCRIPT_INVALID means "undecided" to shape(), which lets such a character join whichever
    // run it stands in.
    hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), c);
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN ? HB_SCRIPT_INVALID : s;
}

}  // namespace

TextGenerator::TextGenerator() : buffer_(hb_buffer_create()) {}

TextGenerator::~TextGenerator() { hb_buffer_destroy(buffer_); }

// Results are cleared before the font is checked, so a false return leaves an empty text and not
// the previous one. With a loaded font even an empty string gets one line, which gives the caret a
// place and a height.
bool TextGenerator::populate(std::string_view utf8, const TextGenerationSettings& settings) {
    verts_.clear();
    lines_.clear();
    chars_.clear();
    codes_.clear();
    visibleChars_ = 0;
    preferredWidth_ = preferredHeight_ = 0;
    Font* font = settings.font;
    if (!font || !font->loaded()) return false;

    // applyStyles() applies the same rule to the scale; if the two differed, sizes from tags would
    // no longer match the base size.
    float scale = finiteOr(settings.scaleFactor, 1.0f);
    if (scale <= 0) scale = 1.0f;
    Frame frame;
    frame.width = std::max(0.0f, finiteOr(settings.generationExtents.x * scale, 0.0f));
    float height = std::max(0.0f, finiteOr(settings.generationExtents.y * scale, 0.0f));
    // The pivot becomes the origin, with Y up: a rectangle of 200 by 100 pixels with pivot 0.5,
    // 0.5 has left -100, bottom -50 and top 50.
    frame.left = -finiteOr(settings.pivot.x, 0.5f) * frame.width;
    frame.bottom = -finiteOr(settings.pivot.y, 0.5f) * height;
    frame.top = frame.bottom + height;
    basePixels_ = pixelsFor(static_cast<float>(settings.fontSize), scale);

    decode(utf8);
    applyStyles(settings);
    shape(*font);
    breakLines(frame.width, settings.horizontalOverflow == HorizontalWrapMode::Wrap);
    placeLines(*font, settings, frame);
    emit(*font);
    return true;
}

// Gives the place in front of the character at index. Negative indices count as 0, and those past
// the end mean the place after the last character. A tag's characters have no width, so the caret
// does not widen over them.
TextGenerator::CaretPlace TextGenerator::caretPlace(int index) const {
    if (lines_.empty()) return {};
    const size_t count = chars_.size();
    const size_t i = index < 0 ? 0 : std::min(static_cast<size_t>(index), count);
    if (i < count) {
        const Char& c = chars_[i];
        return {lineX_[static_cast<size_t>(c.line)] + c.penX, c.line, c.markup ? 0.0f : c.advance};
    }
    // After a final newline the caret belongs on the empty line that breakLines() opened, not at
    // the end of the line before.
    if (count == 0 || chars_.back().code == '\n') return {lineX_.back(), static_cast<int>(lines_.size()) - 1, 0};
    const Char& last = chars_.back();
    return {lineX_[static_cast<size_t>(last.line)] + last.penX + last.advance, last.line, 0};
}

// Fills chars_ and codes_ in step, one entry each per code point. HarfBuzz needs the codes as a
// plain array, and shapeRun() uses its cluster numbers as indices into chars_, so the two must not
// drift apart.
void TextGenerator::decode(std::string_view utf8) {
    for (size_t pos = 0; pos < utf8.size();) {
        if (!utf8::startsChar(utf8[pos])) {
            ++pos;  // continuation bytes before the first character belong to none
            continue;
        }
        char32_t c = utf8::decode(utf8, pos);
        chars_.push_back(Char{});
        chars_.back().code = c;
        codes_.push_back(static_cast<uint32_t>(c));
    }
}

// Walks the text once and writes the style in force into each character. Bold and italic are
// counters and colour and size are stacks, so kinds need not close in the order they opened: in
// "<b>a<i>b</b>c" the a is bold, the b bold and italic, the c italic.
void TextGenerator::applyStyles(const TextGenerationSettings& s) {
    Color32 base = Color32::from(s.color);
    auto baseStyle = static_cast<uint8_t>(s.fontStyle);
    colorStack_.clear();
    sizeStack_.clear();
    int bold = 0, italic = 0;
    float scale = finiteOr(s.scaleFactor, 1.0f) > 0 ? finiteOr(s.scaleFactor, 1.0f) : 1.0f;
    for (size_t k = 0; k < chars_.size();) {
        GeneratorTag tag;
        size_t length = s.richText && chars_[k].code == '<' ? readGeneratorTag(k, tag) : 0;
        bool applies = length > 0;
        if (applies && tag.closing) {
            // A closing tag counts only when a tag of its kind is open; otherwise it is text.
            switch (tag.kind) {
            case GeneratorTag::Bold: applies = bold > 0; bold -= applies; break;
            case GeneratorTag::Italic: applies = italic > 0; italic -= applies; break;
            case GeneratorTag::Color:
                applies = !colorStack_.empty();
                if (applies) colorStack_.pop_back();
                break;
            case GeneratorTag::Size:
                applies = !sizeStack_.empty();
                if (applies) sizeStack_.pop_back();
                break;
            }
        } else if (applies) {
            switch (tag.kind) {
            case GeneratorTag::Bold: ++bold; break;
            case GeneratorTag::Italic: ++italic; break;
            case GeneratorTag::Color:
                // The tag's alpha is multiplied by the text's own, rounded, so that fading a text
                // fades its coloured parts too: a tag alpha of 255 with a base alpha of 128 gives
                // 128.
                tag.color.a = static_cast<uint8_t>((tag.color.a * base.a + 127) / 255);
                colorStack_.push_back(tag.color);
                break;
            case GeneratorTag::Size: sizeStack_.push_back(pixelsFor(tag.size, scale)); break;
            }
        }
        if (applies) {
            for (size_t m = k; m < k + length; ++m) chars_[m].markup = true;
        } else {
            // Only the '<' is taken as text, and the scan goes on with the next character, so the
            // real tag in "<<b>" is still found.
            length = 1;
        }
        // A tag's own characters take the style in force after it; they draw nothing anyway.
        uint8_t style = baseStyle | (bold > 0 ? static_cast<uint8_t>(FontStyle::Bold) : 0) |
                        (italic > 0 ? static_cast<uint8_t>(FontStyle::Italic) : 0);
        for (size_t m = k; m < k + length; ++m) {
            Char& c = chars_[m];
            c.color = colorStack_.empty() ? base : colorStack_.back();
            c.style = style;
            c.pixelSize = sizeStack_.empty() ? basePixels_ : sizeStack_.back();
        }
        k += length;
    }
}

namespace {

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", or one of a few names.
bool readColor(std::string_view v, Color32& out) {
    // Names are compared exactly, so "Red" is not a colour and its tag stays visible as text.
    static constexpr struct {
        std::string_view name;
        Color32 color;
    } names[] = {
        {"black", {0, 0, 0, 255}},        {"white", {255, 255, 255, 255}}, {"red", {255, 0, 0, 255}},
        {"green", {0, 128, 0, 255}},      {"blue", {0, 0, 255, 255}},      {"yellow", {255, 255, 0, 255}},
        {"cyan", {0, 255, 255, 255}},     {"aqua", {0, 255, 255, 255}},    {"magenta", {255, 0, 255, 255}},
        {"fuchsia", {255, 0, 255, 255}},  {"grey", {128, 128, 128, 255}},  {"gray", {128, 128, 128, 255}},
        {"orange", {255, 165, 0, 255}},   {"purple", {128, 0, 128, 255}},  {"brown", {165, 42, 42, 255}},
        {"lime", {0, 255, 0, 255}},       {"maroon", {128, 0, 0, 255}},    {"navy", {0, 0, 128, 255}},
        {"olive", {128, 128, 0, 255}},    {"silver", {192, 192, 192, 255}}, {"teal", {0, 128, 128, 255}},
        {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}},
    };
    if (v.empty()) return false;
    if (v[0] != '#') {
        for (const auto& n : names)
            if (n.name == v) {
                out = n.color;
                return true;
            }
        return false;
    }
    v.remove_prefix(1);
    if (v.size() != 3 && v.size() != 4 && v.size() != 6 && v.size() != 8) return false;
    bool shortForm = v.size() <= 4;
    // Alpha starts opaque and is replaced only when a fourth channel is given: "#f80" reads as
    // 255, 136, 0, 255, and "#11223380" ends with an alpha of 128. The output is written only once
    // all digits have been read.
    uint8_t channel[4] = {0, 0, 0, 255};
    size_t count = shortForm ? v.size() : v.size() / 2;
    for (size_t c = 0; c < count; ++c) {
        // A short form's digit stands for both digits of its channel: "f" is FF.
        auto byte = shortForm ? hexByte(v[c], v[c]) : hexByte(v[2 * c], v[2 * c + 1]);
        if (!byte) return false;
        channel[c] = static_cast<uint8_t>(*byte);
    }
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

}  // namespace

// Returns the tag's length in code points with both brackets, 3 for "<b>" and 9 for "<size=20>",
// or 0 when the characters are plain text. The tag may be partly filled on a 0, so callers must
// look at the length first.
size_t TextGenerator::readGeneratorTag(size_t at, GeneratorTag& tag) const {
    // The tag's characters, all ASCII, up to its '>'; anything else is text.
    constexpr size_t kLongest = 32;
    char text[kLongest];
    size_t n = 0, k = at + 1;
    for (; k < chars_.size() && chars_[k].code != '>'; ++k) {
        char32_t c = chars_[k].code;
        // The limit also bounds the search: a stray '<' in a long text costs at most 33 steps and
        // not a scan to the end. A second '<' ends it too, since the tag may begin there.
        if (n == kLongest || c >= 0x80 || c == '<') return 0;
        text[n++] = static_cast<char>(c);
    }
    if (k == chars_.size()) return 0;
    std::string_view body(text, n);
    tag = GeneratorTag{};
    tag.closing = !body.empty() && body[0] == '/';
    if (tag.closing) body.remove_prefix(1);
    size_t eq = body.find('=');
    std::string_view name = body.substr(0, eq), value = eq == std::string_view::npos ? "" : body.substr(eq + 1);
    bool hasValue = eq != std::string_view::npos;
    if (name == "b" || name == "i") {
        if (hasValue) return 0;
        tag.kind = name == "b" ? GeneratorTag::Bold : GeneratorTag::Italic;
    } else if (name == "color") {
        tag.kind = GeneratorTag::Color;
        // A closing tag must not carry a value, and an opening one needs a readable colour, so
        // "</color=red>" and a bare "<color>" both stay text.
        if (tag.closing ? hasValue : !readColor(value, tag.color)) return 0;
    } else if (name == "size") {
        tag.kind = GeneratorTag::Size;
        if (tag.closing) {
            if (hasValue) return 0;
        } else {
            // Six digits at most keep the number within an int; pixelsFor() later limits the size
            // itself. Signs, decimal points and units make the tag plain text.
            if (value.empty() || value.size() > 6) return 0;
            int size = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return 0;
                size = size * 10 + (c - '0');
            }
            tag.size = static_cast<float>(size);
        }
    } else {
        return 0;
    }
    return k + 1 - at;
}

// Splits the text into runs that HarfBuzz can shape in one call. Colour is not compared because
// only a tag changes it, and a tag's characters end the run anyway. Ligatures and kerning
// therefore do not reach across a tag.
void TextGenerator::shape(Font& font) {
    auto drawsNothing = [](const Char& c) { return c.markup || isControl(c.code); };
    size_t n = chars_.size();
    for (size_t k = 0; k < n;) {
        if (drawsNothing(chars_[k])) {
            ++k;
            continue;
        }
        // A run: same style and size, one script, no markup or control character inside.
        const Char& first = chars_[k];
        hb_script_t script = decidingScript(first.code);
        size_t end = k + 1;
        for (; end < n; ++end) {
            const Char& c = chars_[end];
            if (drawsNothing(c) || c.style != first.style || c.pixelSize != first.pixelSize) break;
            hb_script_t s = decidingScript(c.code);
            // Undecided characters stay in the run they follow: in a Latin word, a space, a digit
            // and then a Cyrillic word, the space and digit go with the Latin. At the start of a
            // run they wait for the first letter that decides.
            if (s == HB_SCRIPT_INVALID) continue;
            if (script == HB_SCRIPT_INVALID) script = s;
            else if (s != script) break;
        }
        shapeRun(font, k, end, script);
        k = end;
    }
}

void TextGenerator::shapeRun(Font& font, size_t begin, size_t end, int script) {
    hb_buffer_clear_contents(buffer_);
    // The whole text is passed, with the run as a window into it, so HarfBuzz can see the
    // neighbouring characters and its clusters come back as indices into chars_ without any
    // offset.
    hb_buffer_add_utf32(buffer_, codes_.data(), static_cast<int>(codes_.size()), static_cast<unsigned>(begin),
                        static_cast<int>(end - begin));
    // Marks keep clusters of their own unless the font merges them into one glyph, so that as
    // many code points as possible carry their own glyph.
    hb_buffer_set_cluster_level(buffer_, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    if (script != HB_SCRIPT_INVALID) hb_buffer_set_script(buffer_, static_cast<hb_script_t>(script));
    // Fills in only what is still unset: the language, the direction, and the script when no
    // character of the run decided one. For Hebrew or Arabic the guessed direction would be right
    // to left, which the next call overrides.
    hb_buffer_guess_segment_properties(buffer_);
    // Text runs left to right here: there is no bidirectional reordering.
    hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
    const Char& first = chars_[begin];
    hb_shape(font.shaper(first.pixelSize), buffer_, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    float bold = (first.style & static_cast<uint8_t>(FontStyle::Bold)) ? Font::boldExtra(first.pixelSize) : 0.0f;
    for (unsigned i = 0; i < count;) {
        unsigned cluster = info[i].cluster;
        unsigned j = i;
        while (j < count && info[j].cluster == cluster) ++j;
        // A cluster reaches up to where the next begins. If one ligature glyph stands for the code
        // points 10 to 12, its cluster is 10 and the next is 13, so chars is 3: number 10 gets the
        // glyph and the whole advance, 11 and 12 get no glyph.
        unsigned next = j < count ? info[j].cluster : static_cast<unsigned>(end);
        if (cluster < begin || cluster >= end) {  // cannot happen for a left-to-right run; stay safe
            i = j;
            continue;
        }
        size_t chars = next > cluster ? next - cluster : 1;
        // Glyph g goes to the cluster's g-th code point; code points past the glyphs draw
        // nothing; glyphs past the code points only lend their advance to the last one.
        for (unsigned g = i; g < j; ++g) {
            size_t at = cluster + std::min<size_t>(g - i, chars - 1);
            Char& c = chars_[at];
            float advance = static_cast<float>(pos[g].x_advance) / 64.0f;
            // Combining marks usually have no advance and must not gain one from synthetic bold,
            // or they would push apart the letters around them.
            if (advance != 0) advance += bold;
            if (g - i < chars) {
                c.glyph = info[g].codepoint;
                c.hasGlyph = true;
                c.dx = static_cast<float>(pos[g].x_offset) / 64.0f;
                c.dy = static_cast<float>(pos[g].y_offset) / 64.0f;
                c.advance = advance;
            } else {
                c.advance += advance;
            }
        }
        i = j;
    }
}

// Fills lines greedily and gives each character its line and its pen position from the line's
// start. With 10 pixels a character and a width of 50, "ab cdef" breaks at the e: c and d move
// down to 0 and 10, and the e follows at 20.
void TextGenerator::breakLines(float width, bool wrap) {
    constexpr size_t none = static_cast<size_t>(-1);
    lines_.push_back(TextLine{});
    float x = 0;
    size_t lineStart = 0, afterSpace = none;
    auto startLine = [&](size_t at) {
        lines_.push_back(TextLine{static_cast<int>(at), 0, 0});
        lineStart = at;
        afterSpace = none;
        x = 0;
    };
    for (size_t k = 0; k < chars_.size(); ++k) {
        Char& c = chars_[k];
        if (c.code == '\n') {
            // The newline belongs to the line it ends. If it is the last character, the line
            // opened here starts at chars_.size() and holds nothing, which later stages have to
            // allow for.
            c.penX = x;
            c.line = static_cast<int>(lines_.size()) - 1;
            startLine(k + 1);
            continue;
        }
        // Spaces hang past the edge; a word that does not fit moves to the next line, and a word
        // wider than the whole line is broken between characters.
        if (wrap && c.advance > 0 && !isBreakingSpace(c.code) && x > 0 && x + c.advance > width + 0.01f) {
            // Breaks after the last space of the line if it has one, otherwise right before this
            // character. The loop below places the characters already passed once more, from the
            // start of the new line.
            size_t at = afterSpace != none && afterSpace > lineStart ? afterSpace : k;
            startLine(at);
            for (size_t m = at; m < k; ++m) {
                chars_[m].penX = x;
                chars_[m].line = static_cast<int>(lines_.size()) - 1;
                x += chars_[m].advance;
            }
        }
        c.penX = x;
        c.line = static_cast<int>(lines_.size()) - 1;
        x += c.advance;
        if (isBreakingSpace(c.code)) afterSpace = k + 1;
    }
}

// Works in two passes because the top of the text block depends on the height of all the lines in
// it. The first measures each line and parks its width and ascent in lineX_ and lineBaseline_; the
// second turns these into positions.
void TextGenerator::placeLines(const Font& font, const TextGenerationSettings& s, const Frame& frame) {
    size_t lineCount = lines_.size();
    lineX_.assign(lineCount, 0.0f);
    lineBaseline_.assign(lineCount, 0.0f);
    float spacing = finiteOr(s.lineSpacing, 1.0f);
    float frameHeight = frame.top - frame.bottom;
    bool truncate = s.verticalOverflow == VerticalWrapMode::Truncate;

    // Heights and widths first; then which lines fit; then where the block sits.
    float used = 0;
    size_t visibleLines = lineCount;
    for (size_t l = 0; l < lineCount; ++l) {
        size_t begin = static_cast<size_t>(lines_[l].startCharIdx);
        size_t end = l + 1 < lineCount ? static_cast<size_t>(lines_[l + 1].startCharIdx) : chars_.size();
        // The largest size on a line sets its height. An empty last line has no character to ask
        // and takes the base size.
        int px = begin < chars_.size() ? chars_[begin].pixelSize : basePixels_;
        float width = 0;
        for (size_t k = begin; k < end; ++k) {
            const Char& c = chars_[k];
            if (c.markup) continue;
            px = std::max(px, c.pixelSize);
            // Trailing blanks do not count, so they do not shift centred or right-aligned text.
            // Blanks between words do, through the pen position of the next word.
            if (!isBlank(c.code)) width = std::max(width, c.penX + c.advance);
        }
        // Whole-pixel heights keep baselines on whole-pixel distances from each other. Negative
        // spacing gives lines of height 0, and the cap keeps the conversion to int in range.
        float h = std::max(0.0f, std::round(font.lineHeight(px) * spacing));
        lines_[l].height = static_cast<int>(std::min(h, 1e6f));
        lineBaseline_[l] = std::round(font.ascender(px));  // for now: the ascent below the line top
        lineX_[l] = width;                                  // for now: the line's width
        preferredWidth_ = std::max(preferredWidth_, width);
        preferredHeight_ += static_cast<float>(lines_[l].height);
        // Once one line does not fit, the rest are left out even if a later one is lower. In a
        // frame 50 high with three lines of 20, two are visible and used stays 40, while the
        // preferred height still counts all three.
        if (truncate && visibleLines == lineCount && used + lines_[l].height > frameHeight + 0.01f) visibleLines = l;
        if (visibleLines == lineCount) used += static_cast<float>(lines_[l].height);
    }
    if (!truncate) used = preferredHeight_;
    // Hidden characters keep their positions and get vertices in emit() as well, so this count is
    // what tells how much of the text is to be shown.
    visibleChars_ = visibleLines < lineCount ? lines_[visibleLines].startCharIdx : static_cast<int>(chars_.size());

    int anchor = static_cast<int>(s.alignment);
    // Relies on TextAnchor listing three columns for each of three rows: MiddleRight is 5, so row
    // 1 and column 2.
    int row = anchor / 3, column = anchor % 3;
    // For a frame from -50 to 50 and 40 pixels of lines, the block starts at 50, 20 or -10 for the
    // upper, middle and lower rows. Lines taller than the frame stick out evenly at both ends in
    // the middle row.
    float top = row == 0 ? frame.top : row == 1 ? std::round((frame.top + frame.bottom + used) / 2) : frame.bottom + used;
    for (size_t l = 0; l < lineCount; ++l) {
        lines_[l].topY = top;
        lineBaseline_[l] = top - lineBaseline_[l];
        float width = lineX_[l];
        lineX_[l] = column == 0 ? frame.left
                  : column == 1 ? std::round(frame.left + (frame.width - width) / 2)
                                : frame.left + frame.width - width;
        top -= static_cast<float>(lines_[l].height);
    }
}

void TextGenerator::emit(Font& font) {
    // Render every missing glyph first: the atlas may grow meanwhile, and texture coordinates
    // are only final once it has stopped.
    for (Char& c : chars_)
        c.image = c.hasGlyph ? font.glyph(c.glyph, c.pixelSize, static_cast<FontStyle>(c.style)) : nullptr;

    float atlasW = static_cast<float>(font.atlasWidth()), atlasH = static_cast<float>(font.atlasHeight());
    // Each code point gets four vertices, drawn or not, so character n always owns vertices 4n to
    // 4n + 3.
    verts_.resize(chars_.size() * 4);
    UIVertex* v = verts_.data();
    for (const Char& c : chars_) {
        float penX = lineX_[static_cast<size_t>(c.line)] + c.penX;
        float baseline = lineBaseline_[static_cast<size_t>(c.line)];
        for (int k = 0; k < 4; ++k) v[k].color = c.color;
        if (const auto* g = static_cast<const Font::Glyph*>(c.image)) {
            // With the pen at 10 and the baseline at 0, a glyph 8 wide and 15 high with bearings 1
            // and 12 covers x from 11 to 19 and y from 12 down to -3, below the baseline.
            float x0 = penX + c.dx + static_cast<float>(g->bearingX), x1 = x0 + static_cast<float>(g->width);
            float y0 = baseline + c.dy + static_cast<float>(g->bearingY), y1 = y0 - static_cast<float>(g->height);
            float u0 = static_cast<float>(g->x) / atlasW, u1 = static_cast<float>(g->x + g->width) / atlasW;
            float v0 = static_cast<float>(g->y) / atlasH, v1 = static_cast<float>(g->y + g->height) / atlasH;
            // Corners go clockwise from the top left. Y points up, but atlas rows count down from
            // the top, so the upper edge takes the smaller v.
            v[0].position = {x0, y0, 0}; v[0].uv0 = {u0, v0};
            v[1].position = {x1, y0, 0}; v[1].uv0 = {u1, v0};
            v[2].position = {x1, y1, 0}; v[2].uv0 = {u1, v1};
            v[3].position = {x0, y1, 0}; v[3].uv0 = {u0, v1};
        } else {
            // Blanks, tags and glyphs without an image shrink to a single point at the pen, a quad
            // without area that draws nothing.
            for (int k = 0; k < 4; ++k) {
                v[k].position = {penX, baseline, 0};
                v[k].uv0 = {0, 0};
            }
        }
        v += 4;
    }
}

}  // namespace engine
