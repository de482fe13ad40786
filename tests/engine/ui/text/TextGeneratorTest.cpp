#include "TextFixture.h"

#include "engine/ui/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using engine::HorizontalWrapMode;
using engine::TextAnchor;
using engine::TextGenerator;
using engine::VerticalWrapMode;
using texttest::emptyQuad;
using texttest::quadLeft;
using texttest::quadRight;
using texttest::quadTop;
using texttest::settings;

namespace {

float widthOf(const std::string& text, int size = 20) {
    TextGenerator g;
    auto s = settings(10000, 1000, size);
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    g.populate(text, s);
    return g.preferredWidth();
}

TEST(TextGenerator, OneQuadPerCharacterAndEmptyQuadsForWhatDrawsNothing) {
    struct Case {
        const char* text;
        int chars;
        std::string drawn;  // '#' a glyph quad, '.' an empty quad
    };
    const Case cases[] = {
        {"Hello", 5, "#####"},
        {"a b\nc\t", 6, "#.#.#."},
        {"h\xC3\xA9llo \xE6\x97\xA5", 7, "#####.#"},   // é and 日, two- and three-byte characters
        {"", 0, ""},
        {"  ", 2, ".."},
        {"a\xC3(b", 4, "####"},                          // a broken sequence is one character (U+FFFD)
        {"\x80\x80x", 1, "#"},                           // stray continuation bytes start no character
    };
    for (const Case& c : cases) {
        TextGenerator g;
        ASSERT_TRUE(g.populate(c.text, settings(1000, 200)));
        ASSERT_EQ(g.characterCount(), c.chars) << c.text;
        ASSERT_EQ(static_cast<int>(engine::utf8::countChars(c.text)), c.chars) << c.text;
        ASSERT_EQ(g.verts().size(), static_cast<size_t>(c.chars) * 4) << c.text;
        std::string drawn;
        for (int k = 0; k < c.chars; ++k) drawn += emptyQuad(g, k) ? '.' : '#';
        EXPECT_EQ(drawn, c.drawn) << c.text;
    }
}

TEST(TextGenerator, QuadsRunLeftToRightWithTextureCoordinatesIntoTheAtlas) {
    TextGenerator g;
    auto s = settings(1000, 200);
    ASSERT_TRUE(g.populate("AVA", s));
    EXPECT_LT(quadLeft(g, 0), quadLeft(g, 1));
    EXPECT_LT(quadLeft(g, 1), quadLeft(g, 2));
    const auto& v = g.verts();
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(v[k * 4].position.y, v[k * 4 + 3].position.y);  // top left above bottom left
        EXPECT_LT(v[k * 4].uv0.x, v[k * 4 + 1].uv0.x);
        EXPECT_LT(v[k * 4].uv0.y, v[k * 4 + 3].uv0.y);            // v grows downwards in the atlas
        EXPECT_LE(v[k * 4 + 2].uv0.x, 1.0f);
        EXPECT_EQ(v[k * 4].color, (engine::Color32{255, 255, 255, 255}));
    }
    // Glyphs sit below the rectangle's top edge (origin at the top left corner).
    EXPECT_LE(quadTop(g, 0), 0.0f);
    EXPECT_GT(quadTop(g, 0), -static_cast<float>(g.lines()[0].height));
}

TEST(TextGenerator, CombiningMarksAndComposedClusters) {
    TextGenerator g;
    auto s = settings(1000, 200, 40);
    // Vietnamese written with combining marks: the font has the composed letter, so the three
    // code points shape to one glyph carried by the first; the marks get empty quads.
    ASSERT_TRUE(g.populate("e\xCC\x82\xCC\x81x", s));  // e + U+0302 + U+0301, x
    ASSERT_EQ(g.characterCount(), 4);
    EXPECT_FALSE(emptyQuad(g, 0));
    EXPECT_TRUE(emptyQuad(g, 1));
    EXPECT_TRUE(emptyQuad(g, 2));
    float composedWidth = quadRight(g, 0) - quadLeft(g, 0);
    float xAfter = quadLeft(g, 3);
    ASSERT_TRUE(g.populate("\xE1\xBA\xBFx", s));  // the precomposed letter U+1EBF, x
    EXPECT_FLOAT_EQ(quadRight(g, 0) - quadLeft(g, 0), composedWidth);
    EXPECT_FLOAT_EQ(quadLeft(g, 1), xAfter);

    // A mark with no composed form keeps its own glyph, placed over its base without advancing.
    ASSERT_TRUE(g.populate("q\xCC\x88x", s));  // q + U+0308, x
    ASSERT_EQ(g.characterCount(), 3);
    ASSERT_FALSE(emptyQuad(g, 1));
    EXPECT_LT(quadLeft(g, 1), quadRight(g, 0));
    EXPECT_GT(quadRight(g, 1), quadLeft(g, 0));
    float plainX = [&] {
        TextGenerator h;
        h.populate("qx", s);
        return quadLeft(h, 1);
    }();
    EXPECT_FLOAT_EQ(quadLeft(g, 2), plainX);
}

TEST(TextGenerator, ThaiKeepsOneQuadPerCodePoint) {
    // Thai with above and below vowels and tone marks, and SARA AM, which shaping splits in two.
    for (const char* text : {"\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5",
                             "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3 ok"}) {
        TextGenerator g;
        ASSERT_TRUE(g.populate(text, settings(1000, 200)));
        EXPECT_EQ(g.verts().size(), engine::utf8::countChars(text) * 4) << text;
        EXPECT_EQ(g.lineCount(), 1);
    }
}

TEST(TextGenerator, LineBreaksAndWordWrap) {
    struct Case {
        std::string text;
        float width;
        std::vector<int> starts;
    };
    float twoWords = widthOf("aaa bbb");
    float threeChars = widthOf("abc");
    const Case cases[] = {
        {"aaa bbb ccc", twoWords + 1, {0, 8}},          // the word that does not fit moves down
        {"aaa bbb ccc", 10000, {0}},
        {"a\nb", 10000, {0, 2}},                        // the line break ends its own line
        {"a\n", 10000, {0, 2}},                         // an empty last line
        {"aaa   bbb", widthOf("bbb") + 1, {0, 6}},      // spaces hang past the edge
        {"abcdefghi", threeChars + 0.5f, {0, 3, 6}},    // one long word breaks between characters
        {"abc", 1, {0, 1, 2}},                          // at least one character a line
    };
    for (const Case& c : cases) {
        TextGenerator g;
        ASSERT_TRUE(g.populate(c.text, settings(c.width, 1000)));
        std::vector<int> starts;
        for (const auto& line : g.lines()) starts.push_back(line.startCharIdx);
        EXPECT_EQ(starts, c.starts) << c.text << " in " << c.width;
        // Lines stack downwards, each as tall as the one before.
        for (size_t l = 1; l < g.lines().size(); ++l)
            EXPECT_FLOAT_EQ(g.lines()[l].topY, g.lines()[l - 1].topY - static_cast<float>(g.lines()[l - 1].height));
    }
    // Overflow keeps one line however narrow the rectangle.
    TextGenerator g;
    auto s = settings(5, 1000);
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    g.populate("aaa bbb ccc", s);
    EXPECT_EQ(g.lineCount(), 1);
}

TEST(TextGenerator, LineHeightFollowsSizeSpacingAndScale) {
    TextGenerator g;
    auto s = settings(1000, 1000, 20);
    g.populate("x\ny", s);
    int h20 = g.lines()[0].height;
    EXPECT_EQ(h20, static_cast<int>(std::round(texttest::sans().lineHeight(20))));
    s.lineSpacing = 2;
    g.populate("x\ny", s);
    EXPECT_NEAR(g.lines()[0].height, 2 * h20, 1);
    s.lineSpacing = 1;
    s.scaleFactor = 2;  // positions and sizes in pixels: everything doubles
    g.populate("x\ny", s);
    EXPECT_EQ(g.lines()[0].height, static_cast<int>(std::round(texttest::sans().lineHeight(40))));
    EXPECT_FLOAT_EQ(g.preferredHeight(), 2.0f * g.lines()[0].height);
}

TEST(TextGenerator, AlignmentInTheRectangle) {
    const float w = 300, h = 200;
    float textWidth = widthOf("ab");
    int lineHeight = static_cast<int>(std::round(texttest::sans().lineHeight(20)));
    struct Case {
        TextAnchor anchor;
        float lineLeft, top;  // where the line starts and its top, origin at the top left corner
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},
        {TextAnchor::UpperCenter, std::round((w - textWidth) / 2), 0},
        {TextAnchor::UpperRight, w - textWidth, 0},
        {TextAnchor::MiddleLeft, 0, std::round(-(h - lineHeight) / 2)},
        {TextAnchor::LowerRight, w - textWidth, -(h - lineHeight)},
    };
    TextGenerator ref;
    ref.populate("ab", settings(w, h));
    float bearing = quadLeft(ref, 0);
    for (const Case& c : cases) {
        TextGenerator g;
        auto s = settings(w, h);
        s.alignment = c.anchor;
        ASSERT_TRUE(g.populate("ab", s));
        EXPECT_NEAR(quadLeft(g, 0) - bearing, c.lineLeft, 0.01f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(g.lines()[0].topY, c.top, 0.01f) << static_cast<int>(c.anchor);
    }
    // The pivot moves the origin: with the centre as pivot, the rectangle spans -w/2..w/2.
    TextGenerator g;
    auto s = settings(w, h);
    s.pivot = {0.5f, 0.5f};
    g.populate("ab", s);
    EXPECT_NEAR(quadLeft(g, 0), bearing - w / 2, 0.01f);
    EXPECT_NEAR(g.lines()[0].topY, h / 2, 0.01f);
}

TEST(TextGenerator, VisibleCountStopsAtTheFirstLineThatDoesNotFit) {
    int lineHeight = static_cast<int>(std::round(texttest::sans().lineHeight(20)));
    struct Case {
        float height;
        VerticalWrapMode mode;
        int visible;
    };
    // "one\ntwo\nthree": lines start at 0, 4 and 8; 13 characters.
    const Case cases[] = {
        {3.0f * lineHeight, VerticalWrapMode::Truncate, 13},
        {2.0f * lineHeight + 1, VerticalWrapMode::Truncate, 8},
        {lineHeight - 1.0f, VerticalWrapMode::Truncate, 0},
        {lineHeight - 1.0f, VerticalWrapMode::Overflow, 13},
    };
    for (const Case& c : cases) {
        TextGenerator g;
        auto s = settings(1000, c.height);
        s.verticalOverflow = c.mode;
        ASSERT_TRUE(g.populate("one\ntwo\nthree", s));
        EXPECT_EQ(g.characterCountVisible(), c.visible) << c.height;
        EXPECT_EQ(g.lineCount(), 3);
        EXPECT_EQ(g.verts().size(), 13u * 4);  // characters that do not fit keep their quads
    }
}

TEST(TextGenerator, WithoutALoadedFontNothingIsProduced) {
    engine::Font unloaded;
    TextGenerator g;
    auto s = settings(100, 100);
    ASSERT_TRUE(g.populate("abc", s));
    s.font = &unloaded;
    EXPECT_FALSE(g.populate("abc", s));
    EXPECT_TRUE(g.verts().empty());
    EXPECT_EQ(g.lineCount(), 0);
    s.font = nullptr;
    EXPECT_FALSE(g.populate("abc", s));
}

}  // namespace
