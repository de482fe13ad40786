/*
 * Checks the mesh a rich text label builds from markup, quad by quad, and at the end the pixels
 * and log warnings it leads to. Most tests build a Label, whose constructor runs a frame, and then
 * compare the mesh with the quads the text generator laid out for the same parsed text. Where
 * effects draw quads of their own, outline copies come first, the plain glyphs next and gradient
 * or text tag glyphs last, so the tests find a quad by counting. Changes made after construction
 * need another frame before the mesh shows them. The character cache and the warning switch are
 * static, so what one test sets there outlives its labels.
 */
#include "support/AllocationCounter.h"
#include "engine/ui/UiFixture.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/base/Log.h"
#include "engine/ui/CanvasBatcher.h"
#include "ui/UIRichText.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using engine::Color32;
using engine::UIVertex;
using engine::Vector2;
using engine::Vector3;
using quillmoor::UIRichText;
using Tags = UIRichText::Tags;

namespace {

// One font for all labels, so that two labels with the same text and size get comparable glyph
// positions.
constexpr const char* kFont = "DejaVuSans.ttf";

// A label on a screen whose canvas has one pixel per unit, so mesh positions are generator
// positions.
struct Label {
    uitest::Screen s;
    UIRichText* label = nullptr;
    engine::Text* plain = nullptr;

    // The frame at the end lays out the text and fills the mesh, so quad() and glyph() can be used
    // as soon as the constructor returns.
    explicit Label(const std::string& markup, Vector2 size = {400, 200}) {
        label = s.add("Rich", {0, 0}, size)->addComponent<UIRichText>();
        label->setFontPath(kFont);
        label->setFontSize(20);
        label->setText(markup);
        s.frame();
    }
    // Quad q of the label's mesh.
    const UIVertex* quad(size_t q) const { return &label->mesh().vertices()[q * 4]; }
    // A quad is four vertices, so 44 vertices count as 11 quads.
    size_t quads() const { return label->mesh().vertices().size() / 4; }
    // The generator's quad of character c of the parsed text (pixels = units here).
    const UIVertex* glyph(size_t c) { return &label->cachedTextGenerator().verts()[c * 4]; }
};

// Compares x and y of the four corners, with a small tolerance because the offsets come out of
// float arithmetic. A zero offset checks that a quad lies exactly on its glyph.
void expectQuadAt(const UIVertex* q, const UIVertex* glyph, Vector2 offset, const std::string& what) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(q[k].position.x, glyph[k].position.x + offset.x, 1e-4) << what << " vertex " << k;
        EXPECT_NEAR(q[k].position.y, glyph[k].position.y + offset.y, 1e-4) << what << " vertex " << k;
    }
}

std::vector<Color32> quadColours(const UIVertex* q) {
    return {q[0].color, q[1].color, q[2].color, q[3].color};
}

}  // namespace

TEST(UIRichText, TextWithoutMarkupOrWithAFaultyFirstTagIsDrawnAsTheBaseLabelDrawsIt) {
    // The first source has no tag; the second starts with an unknown one, which ends the scan
    // before any tag is consumed, so the valid outline after it stays literal text.
    for (const char* source : {"Plain words, no tags", "a<p>b<outline=1,0,#000>c</outline>"}) {
        Label l(source);
        // Same place, size, font and text as the rich label, which is why the vertices can be
        // compared for exact equality below.
        auto* plain = l.s.add("Plain", {0, 0}, {400, 200})->addComponent<engine::Text>();
        plain->setFontPath(kFont);
        plain->setFontSize(20);
        plain->setText(source);
        l.s.frame();
        const auto& a = l.label->mesh().vertices();
        const auto& b = plain->mesh().vertices();
        ASSERT_EQ(a.size(), b.size()) << source;
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].position, b[k].position) << source;
            EXPECT_EQ(a[k].color, b[k].color) << source;
            EXPECT_EQ(a[k].uv0, b[k].uv0) << source;
        }
    }
}

TEST(UIRichText, OutlineCopiesLieOnACircleOfTheOutlineSizeBeforeTheGlyphs) {
    // About 1.414, so a diagonal offset such as (-d, d) has length 2, the same distance from the
    // glyph as the axis copies at (-2, 0).
    const float d = 2 * std::cos(1.5707964f / 2);  // 2 x cos 45 degrees
    struct Case {
        const char* markup;
        std::vector<Vector2> offsets;  // of each character's copies, in order
    };
    const Case cases[] = {
        {"<outline=2,0,#000000>Hi</outline>.", {{-2, 0}, {2, 0}, {0, -2}, {0, 2}}},
        {"<outline=2,1,#000000>Hi</outline>.",
         {{-2, 0}, {-d, d}, {2, 0}, {d, d}, {0, -2}, {d, -d}, {0, 2}, {-d, -d}}},
    };
    for (const Case& c : cases) {
        Label l(c.markup);
        ASSERT_EQ(l.label->parsedText(), "Hi.");
        const size_t copies = c.offsets.size();
        // Two outlined characters with their copies, plus one plain glyph for each of the three
        // characters: 2 * 4 + 3 = 11 at precision 0, 2 * 8 + 3 = 19 at precision 1.
        ASSERT_EQ(l.quads(), 2 * copies + 3) << c.markup;
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t k = 0; k < copies; ++k) {
                // Copies are grouped by character: with eight copies each, quads 0 to 7 belong to
                // 'H' and 8 to 15 to 'i'.
                const UIVertex* q = l.quad(ch * copies + k);
                expectQuadAt(q, l.glyph(ch), c.offsets[k],
                             std::string(c.markup) + " copy " + std::to_string(k));
                for (const Color32& col : quadColours(q)) EXPECT_EQ(col, (Color32{0, 0, 0, 255}));
            }
        // Then the glyphs of the plain pass, '.' once.
        for (size_t ch = 0; ch < 3; ++ch) {
            const UIVertex* q = l.quad(2 * copies + ch);
            expectQuadAt(q, l.glyph(ch), {0, 0}, std::string(c.markup) + " glyph");
            EXPECT_EQ(q[0].color, l.glyph(ch)[0].color);
        }
    }
}

TEST(UIRichText, OutlinePrecisionIsBoundedAndNegativeOnesDrawTheAxisCopies) {
    // Four axis copies, and four more for each step of precision: precision 3 gives 4 * (1 + 3) =
    // 16.
    constexpr size_t kBounded = 4 * (1 + UIRichText::kMaxOutlinePrecision);
    struct Case {
        const char* markup;
        size_t copiesPerChar;
    };
    // Precisions 8 and 99999 must end at the same count, which keeps markup from asking for an
    // unlimited mesh. 4000000000 wraps to -294967296 and leaves just the axis copies.
    const Case cases[] = {
        {"<outline=1,3,#000>a</outline>", 16},
        {"<outline=1,8,#000>a</outline>", kBounded},
        {"<outline=1,99999,#000>a</outline>", kBounded},
        {"<outline=1,4000000000,#000>a</outline>", 4},  // the integer wraps to a negative precision
    };
    for (const Case& c : cases) {
        Label l(c.markup);
        EXPECT_EQ(l.quads(), c.copiesPerChar + 1) << c.markup;
    }
}

TEST(UIRichText, EffectColoursTakeTheLabelAlphaAndSaturate) {
    struct Case {
        const char* markup;
        float labelAlpha;
        Color32 outline;  // colour of the first outline copy
    };
    // The effect's alpha is multiplied by the label's: 1 * 0.5 is 127.5 of 255, rounded to 128.
    // The pair 'zz' reads as 35 * 16 + 35 = 595, far above 255, and has to clamp rather than wrap.
    const Case cases[] = {
        {"<outline=1,0,#ff000080>a</outline>", 1, {255, 0, 0, 128}},
        {"<outline=1,0,#ff0000>a</outline>", 0.5f, {255, 0, 0, 128}},
        {"<outline=1,0,#ff0000>a</outline>", 0, {255, 0, 0, 0}},
        // 'z' reads as hex digit 35: channels beyond 1 saturate at 255.
        {"<outline=1,0,#zz0000>a</outline>", 1, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        Label l(c.markup);
        l.label->setColor({1, 1, 1, c.labelAlpha});
        l.s.frame();
        EXPECT_EQ(l.quad(0)[0].color, c.outline) << c.markup << " alpha " << c.labelAlpha;
    }

    // Gradient alpha is the label's, whatever the alphas of its two colours.
    Label g("<gradient=#ff000000,#0000ff00>a</gradient>");
    g.label->setColor({1, 1, 1, 0.5f});
    g.s.frame();
    // Quad 0 is the plain pass and quad 1 the gradient glyph. Both markup colours have alpha 0, so
    // the 128 expected below can come from the label alone.
    ASSERT_EQ(g.quads(), 2u);
    for (const Color32& col : quadColours(g.quad(1))) EXPECT_EQ(col.a, 128);
    g.label->setColor({1, 1, 1, 0});
    g.s.frame();
    for (size_t q = 0; q < g.quads(); ++q)
        for (const Color32& col : quadColours(g.quad(q))) EXPECT_EQ(col.a, 0);
}

TEST(UIRichText, GradientRunsFromTopToBottomOfEachLine) {
    Label l("<gradient=#ff0000,#0000ff>ab\ncd</gradient>");
    const auto& lines = l.label->cachedTextGenerator().lines();
    ASSERT_EQ(lines.size(), 2u);
    // Not nested: plain pass (5 characters) then the gradient glyphs.
    ASSERT_EQ(l.quads(), 10u);
    // Character 2 is the line break; it takes up a quad in both passes but has no glyph to check,
    // so the indices jump from 1 to 3.
    for (size_t ch : {0u, 1u, 3u, 4u}) {
        const UIVertex* q = l.quad(5 + ch);
        const engine::TextLine& line = lines[ch < 3 ? 0 : 1];
        for (int k = 0; k < 4; ++k) {
            // Zero at the top of the line and one at its bottom, with y growing upwards. For a
            // line with topY 100 and height 20, a vertex at y 95 gives t = 0.25, hence red 0.75
            // and blue 0.25. The clamp covers vertices that reach outside the line.
            float t = std::clamp((line.topY - q[k].position.y) / static_cast<float>(line.height), 0.0f, 1.0f);
            Color32 expected = Color32::from({1 - t, 0, t, 1});
            EXPECT_EQ(q[k].color, expected) << "character " << ch << " vertex " << k;
        }
        // Top vertices are nearer red, bottom ones nearer blue.
        EXPECT_GT(q[0].color.r, q[0].color.b) << ch;
        EXPECT_GT(q[3].color.b, q[3].color.r) << ch;
    }

    // Lines of no height take the top colour instead of dividing by zero.
    l.label->setLineSpacing(0);
    l.s.frame();
    ASSERT_EQ(l.label->cachedTextGenerator().lines()[0].height, 0);
    for (const Color32& col : quadColours(l.quad(5))) EXPECT_EQ(col, (Color32{255, 0, 0, 255}));
}

TEST(UIRichText, GlyphQuadsPerCharacterUnderNestedEffects) {
    struct Case {
        const char* markup;
        const char* parsed;
        size_t quads;
        std::vector<Color32> firstColours;  // colour of vertex 0 of the first quads, in order
    };
    const Color32 red{255, 0, 0, 255}, white{255, 255, 255, 255};
    // Quad counts add up per pass. The nested gradient has 4 copies and 1 glyph, where a separate
    // plain glyph would make 6. The nested outlines have 3 * 4 copies and 4 glyphs, the '.'
    // included. The text tag has 3 plain glyphs and 2 repeated ones. The error text is 17
    // characters long.
    const Case cases[] = {
        // Nested in an outline, a gradient character gets its copies and one glyph (the gradient's).
        {"<outline=1,0,#000><gradient=#fff,#fff>x</gradient></outline>", "x", 5, {}},
        // The enclosing outline owns the shared character: 'b' gets only the red outline.
        {"<outline=1,0,#f00>a<outline=1,0,#00f>b</outline>c</outline>.",
         "abc.",
         12 + 4,
         {red, red, red, red, red, red, red, red, red, red, red, red, white}},
        // A text tag draws its characters a second time, identically.
        {"<text>ab</text>c", "abc", 5, {}},
        // Tags left open: the parsed text without effects.
        {"<outline=1,0,#000>abc", "abc", 3, {}},
        // A scan error after a valid first tag: the error text by the plain pass.
        {"<b>x</b><outline=1,0,#000>y</gradient>", "[Rich text error]", 17, {}},
        {"<image>x</image></b>", "[Rich text error]", 17, {}},
    };
    for (const Case& c : cases) {
        Label l(c.markup);
        EXPECT_EQ(l.label->parsedText(), c.parsed) << c.markup;
        EXPECT_EQ(l.quads(), c.quads) << c.markup;
        // The count check above does not stop the test, so the loop also stays within the quads
        // that exist.
        for (size_t q = 0; q < c.firstColours.size() && q < l.quads(); ++q)
            EXPECT_EQ(l.quad(q)[0].color, c.firstColours[q]) << c.markup << " quad " << q;
    }

    Label text("<text>ab</text>c");
    // The plain pass fills quads 0 to 2, so the repeated 'a' and 'b' are quads 3 and 4.
    expectQuadAt(text.quad(3), text.quad(0), {0, 0}, "second a");
    expectQuadAt(text.quad(4), text.quad(1), {0, 0}, "second b");
}

TEST(UIRichText, ImageCharactersKeepTheirPlaceButAreTransparent) {
    Label l("<image>xy</image>.");
    Label plain("xy.");
    ASSERT_EQ(l.quads(), 3u);
    for (size_t ch = 0; ch < 3; ++ch) {
        expectQuadAt(l.quad(ch), plain.quad(ch), {0, 0}, "character " + std::to_string(ch));
        // The plain glyphs of 'x' and 'y' are still in the mesh, with alpha 0; the '.' outside the
        // tag stays opaque.
        for (const Color32& col : quadColours(l.quad(ch))) EXPECT_EQ(col.a, ch < 2 ? 0 : 255) << ch;
    }
}

TEST(UIRichText, CharactersBeyondTheRectangleProduceNoQuads) {
    // Two lines of room for three lines; outline copies of the cut characters go too.
    Label l("<outline=1,0,#000>ab\ncd\nef</outline>", {200, 50});
    int visible = l.label->cachedTextGenerator().characterCountVisible();
    // The text has 8 characters with its two line breaks. These bounds prove that the rectangle
    // cut some but not all of them; otherwise the count below would show nothing.
    ASSERT_GT(visible, 0);
    ASSERT_LT(visible, 8);
    // Four outline copies and one glyph for each character that fits.
    EXPECT_EQ(l.quads(), static_cast<size_t>(visible) * 5);
}

TEST(UIRichText, TheCharacterCacheGrowsInStepsAndIsRefusedWhenNull) {
    UIRichText::setChars(std::make_shared<UIRichText::CharInfoArray>(32));
    struct Case {
        size_t characters;
        size_t cacheLength;
    };
    // The order matters, as each case starts from the length the one before left. Lengths grow in
    // steps of 32: 33 characters need 64 entries and 130 need 160, while 10 characters leave the
    // 64 as they are.
    for (const Case& c : {Case{33, 64}, Case{64, 64}, Case{10, 64}, Case{130, 160}}) {
        // The bold tags stay in the parsed text and take up 7 characters, so 33 characters means
        // 26 times 'x'.
        Label l("<b>" + std::string(c.characters - 7, 'x') + "</b>");
        EXPECT_EQ(UIRichText::chars()->entries.size(), c.cacheLength) << c.characters;
    }
    EXPECT_THROW(UIRichText::setChars(nullptr), std::invalid_argument);
}

TEST(UIRichText, RebuildingAnUnchangedTextAllocatesNothing) {
    Label l(
        "<outline=2,1,#000000>Quick <b>brown</b></outline> <gradient=#ffcc00,#ff6600>fox\njumps</gradient> "
        "<image>xx</image> over");
    ASSERT_GT(l.quads(), 0u);
    // The constructor's frame has already sized the buffers. Marking the vertices dirty forces a
    // real rebuild, and the check on rebuilt makes sure that zero allocations does not merely mean
    // zero work.
    l.label->setVerticesDirty();
    allocationcounter::start();
    bool rebuilt = l.label->rebuildIfNeeded();
    // Counting ends before the assertions, whose own allocations would otherwise be included.
    size_t allocations = allocationcounter::stop();
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(allocations, 0u);
}

TEST(UIRichText, AnOutlinedLabelDrawsOutlineColouredPixelsAroundItsGlyphs) {
    // White text on black through the off-screen drawer: red pixels appear only with the outline, and
    // they border the glyph's white ones.
    auto redAndWhite = [](const std::string& markup) {
        uitest::Screen s{{160, 80}};
        std::string error;
        auto image = engine::OffscreenDrawer::create(160, 80, error);
        // A fatal gtest assertion needs a function returning void, and this lambda returns counts,
        // so a missing drawer is reported by an exception.
        if (!image) throw std::runtime_error("no off-screen drawer: " + error);
        engine::CanvasBatcher batcher{s.ui};
        batcher.attach(*image);
        auto* label = s.add("Label", {0, 0}, {160, 80})->addComponent<UIRichText>();
        label->setFontPath(kFont);
        label->setFontSize(48);
        label->setAlignment(engine::TextAnchor::MiddleCenter);
        label->setText(markup);
        s.frame();
        int red = 0, white = 0, redNextToWhite = 0;
        auto isWhite = [&](int x, int y) {
            Color32 c = image->pixel(x, y);
            return c.r > 230 && c.g > 230 && c.b > 230;
        };
        // The outermost pixels are left out so that the neighbours read below, at x - 1 to x + 1
        // and y - 1 to y + 1, stay inside the image.
        for (int y = 1; y < 79; ++y)
            for (int x = 1; x < 159; ++x) {
                Color32 c = image->pixel(x, y);
                if (isWhite(x, y)) ++white;
                if (c.r > 200 && c.g < 60 && c.b < 60) {
                    ++red;
                    if (isWhite(x - 1, y) || isWhite(x + 1, y) || isWhite(x, y - 1) || isWhite(x, y + 1))
                        ++redNextToWhite;
                }
            }
        return std::array<int, 3>{red, white, redNextToWhite};
    };
    // The empty bold pair gives the parser a tag to consume without adding an effect, so the
    // comparison label differs by its outline and not by skipping the markup.
    auto plain = redAndWhite("<b></b>HI");
    auto outlined = redAndWhite("<outline=3,1,#ff0000>HI</outline>");
    EXPECT_GT(plain[1], 100);
    EXPECT_EQ(plain[0], 0);
    EXPECT_GT(outlined[1], 50);
    EXPECT_GT(outlined[0], 100);
    EXPECT_GT(outlined[2], 20);
}

// Authors see their markup faults in the log (under `quillmoor dev`), once a text however often
// it is rebuilt; players' runs log nothing.
TEST(UIRichText, MarkupFaultsWarnOncePerTextWhenAuthorsAskForIt) {
    std::vector<std::string> warnings;
    // Keeps only warnings that mention rich text, so that others logged while the screens run do
    // not upset the counts.
    const int observer = engine::log::addObserver([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning && text.find("rich text") != std::string_view::npos)
            warnings.emplace_back(text);
    });
    UIRichText::setMarkupWarnings(true);
    struct Case {
        const char* markup;
        const char* warning;  // "" for none
    } cases[] = {
        {"a<p>b<outline=1,0,#000>c</outline>", "the unknown tag \"<p>\""},
        {"<outline=1,0,#000>x</gradient>.", "the malformed tag \"</gradient>\" turns it into \"[Rich text error]\""},
        {"</b>nothing open", "the malformed tag \"</b>\""},
        {"<outline=1", ""},  // no '>': plain text, as "5 < 6" is
        {"<shadow>left open", "the tag \"shadow\" is never closed"},
        {"<b>well</b> <outline=1,0,#000>formed</outline>", ""},
    };
    // Each markup is built three times: by the first label, by its forced rebuild and by a second
    // label. A single warning therefore shows that the text is remembered across labels, not per
    // label.
    for (const Case& c : cases) {
        warnings.clear();
        Label l(c.markup);
        l.label->setVerticesDirty();
        l.s.frame();
        Label again(c.markup);
        if (*c.warning) {
            ASSERT_EQ(warnings.size(), 1u) << c.markup;
            EXPECT_NE(warnings[0].find(std::string("rich text \"") + c.markup + "\": "), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        } else {
            // The message is evaluated only when the check fails, so warnings[0] is not read while
            // the list is empty.
            EXPECT_TRUE(warnings.empty()) << c.markup << ": " << warnings[0];
        }
    }

    UIRichText::setMarkupWarnings(false);
    warnings.clear();
    // This text has not been used above; with an earlier one, the silence could come from the
    // once-per-text rule instead of the switch.
    Label shown("x<q>y");
    EXPECT_TRUE(warnings.empty());
    // The callback refers to the local vector, so it is unregistered before the vector goes away.
    engine::log::removeObserver(observer);
}
