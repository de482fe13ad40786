#pragma once
// The rich-text label: a text component whose mesh is built from its markup. A rebuild parses
// the text (UIRichTextParser), lets the text generator lay out the parsed text, and emits the
// character quads itself, effect record by effect record in (tag, depth) order: outline copies
// first, then the plain glyphs, then the gradient glyphs. Text without markup, or whose first tag
// is faulty, is drawn by the base text component unchanged; preferred sizes are the base
// component's (measured on the source, markup included).
//
// Positions and ranges count characters (code points, engine/ui/text/Utf8.h), matching the
// generator's one quad per character. A rebuild of an unchanged text allocates nothing: the
// parser, the record list and stack, the scratch quads and the character cache are all kept.
#include "engine/base/Math.h"
#include "engine/base/UIVertex.h"
#include "engine/ui/Text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmoor {

class UIRichTextParser;

class UIRichText : public engine::Text {
    QM_COMPONENT(UIRichText)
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
        uint8_t deep = 0;  // how many tags were open when it opened (modulo 256)
        float w = 0, h = 0;
        float size = 0;                    // outline offset, in text-generator units
        int32_t precision = 0;             // outline: extra copies per quadrant
        engine::Color color{0, 0, 0, 0};   // outline colour; gradient colour at the line's top
        engine::Color color2{0, 0, 0, 0};  // gradient colour at the line's bottom
    };

    // What a rebuild knows of one character of the parsed text.
    struct CharInfo {
        bool visible = true;  // false: drawn with alpha 0 (images, characters beyond the rectangle)
        uint8_t outlineDeep = 0, gradientDeep = 0, shadowDeep = 0, underlineDeep = 0, clickDeep = 0;
        int32_t line = 0;  // generator line holding the character
    };
    // The character-info cache, shared by every rich-text label of the process (one rebuild
    // uses it at a time). Scripts may read it and replace it with another one.
    struct CharInfoArray {
        explicit CharInfoArray(size_t length = 0) : entries(length) {}
        std::vector<CharInfo> entries;
    };

    static constexpr int32_t charsCacheStep = 32;
    // Markup is outside input and every unit of precision adds four quads per outlined
    // character: larger precisions draw as this one.
    static constexpr int32_t kMaxOutlinePrecision = 8;
    // The most entries a script may ask a new cache to have.
    static constexpr size_t kMaxCharsCacheLength = size_t{1} << 20;

    UIRichText();
    ~UIRichText() override;

    // The cache: created with charsCacheStep entries on first use; grows, never shrinks.
    static const std::shared_ptr<CharInfoArray>& chars();
    // Refuses (std::invalid_argument) a null cache.
    static void setChars(std::shared_ptr<CharInfoArray> cache);

    // For authors (`quillmoor dev`): an unknown or malformed tag logs one warning per distinct
    // text, naming the tag, besides being shown as text. Off by default: players' logs and the
    // cost of a rebuild stay as they are.
    static void setMarkupWarnings(bool on);

    // The parsed text and the effect records of the last rebuild that parsed markup (records
    // sorted by tag, then depth; the first Text record covers the whole text).
    const std::string& parsedText() const { return parsedText_; }
    const std::vector<Effect>& effects() const { return effects_; }

protected:
    void onPopulateMesh(engine::VertexHelper& vh) override;
    bool needsRebuild() const override;

private:
    bool parse();
    void warnOfMarkup() const;
    static void adjustCharsCacheSize(size_t cacheSize);
    bool layout();
    void render();
    void renderEffect(const Effect& eff, int32_t charIndex);
    void applyOutline(const Effect& eff);
    void applyOutlineOnce(const Effect& eff, float dx, float dy, float rx, float ry, int32_t precision);
    void applyGradient(const Effect& eff);
    void submit();

    CharInfo ci_;                              // the character being drawn
    std::array<engine::UIVertex, 4> temp_{};   // the quad being drawn
    std::array<engine::UIVertex, 4> temp2_{};  // the untouched quad during an outline
    std::string parsedText_;
    int32_t parsedLength_ = 0;  // characters of parsedText_
    std::vector<Effect> effects_;
    std::vector<Effect> es_;              // open tags while parsing
    engine::VertexHelper* vh_ = nullptr;  // the builder of the current rebuild
    std::unique_ptr<UIRichTextParser> tp_;
    float pixelsPerUnit_ = 1;
    int builtAtlasWidth_ = 0, builtAtlasHeight_ = 0;
};

}  // namespace quillmoor
