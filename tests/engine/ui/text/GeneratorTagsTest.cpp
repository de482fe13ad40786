#include "TextFixture.h"

#include <gtest/gtest.h>

#include <string>

using engine::Color32;
using engine::TextGenerator;
using texttest::emptyQuad;
using texttest::quadLeft;
using texttest::quadRight;
using texttest::quadTop;
using texttest::settings;

namespace {

std::string drawnPattern(const TextGenerator& g) {
    std::string drawn;
    for (int k = 0; k < g.characterCount(); ++k) drawn += emptyQuad(g, k) ? '.' : '#';
    return drawn;
}

TEST(GeneratorTags, TagCharactersGetEmptyQuadsAndMalformedTagsStayText) {
    struct Case {
        const char* text;
        const char* drawn;
    };
    const Case cases[] = {
        {"<b>x</b>", "...#...."},
        {"<i>x</i>", "...#...."},
        {"<size=30>x</size>", ".........#......."},
        {"<color=#ff0000>x</color>", "...............#........"},
        {"<color=red>x", "...........#"},                // left open: still a tag
        {"</b>x", "#####"},                               // nothing open: text
        {"<B>x", "####"},                                 // names are lower case
        {"<u>x</u>", "########"},                         // not a generator tag
        {"<color=#zz0000>x", "################"},         // a bad colour makes it text
        {"<size=>x<size=3a>", "#################"},          // no number, not a number
        {"<b=1>x", "######"},
        {"<b", "##"},                                      // no '>'
        {"a<<b>c", "##...#"},                              // the first '<' is text
    };
    for (const Case& c : cases) {
        TextGenerator g;
        ASSERT_TRUE(g.populate(c.text, settings(1000, 200)));
        EXPECT_EQ(drawnPattern(g), c.drawn) << c.text;
    }
}

TEST(GeneratorTags, WithRichTextOffTagsAreDrawn) {
    TextGenerator g;
    auto s = settings(1000, 200);
    s.richText = false;
    g.populate("<b>x</b>", s);
    EXPECT_EQ(drawnPattern(g), "########");
}

TEST(GeneratorTags, ColoursNestAndTakeTheGraphicAlpha) {
    struct Case {
        const char* text;
        float alpha;                 // of the settings colour
        std::vector<Color32> colors;  // of the characters that are drawn, in order
    };
    const Color32 white{255, 255, 255, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const Case cases[] = {
        {"a<color=#ff0000>b</color>c", 1, {white, red, white}},
        {"<color=red>a<color=#00f>b</color>c</color>d", 1, {red, blue, red, white}},
        {"<color=#00ff0080>x", 1, {{0, 255, 0, 128}}},
        {"<color=#00ff0080>x", 0.5f, {{0, 255, 0, 64}}},
        {"<color=#f008>x", 1, {{255, 0, 0, 136}}},
        {"x", 0.5f, {{255, 255, 255, 128}}},
    };
    for (const Case& c : cases) {
        TextGenerator g;
        auto s = settings(1000, 200);
        s.color.a = c.alpha;
        g.populate(c.text, s);
        std::vector<Color32> colors;
        for (int k = 0; k < g.characterCount(); ++k)
            if (!emptyQuad(g, k)) colors.push_back(g.verts()[k * 4].color);
        ASSERT_EQ(colors.size(), c.colors.size()) << c.text;
        for (size_t k = 0; k < colors.size(); ++k) {
            EXPECT_EQ(colors[k], c.colors[k]) << c.text << " #" << k;
        }
    }
}

TEST(GeneratorTags, BoldItalicAndSizeChangeTheGlyphs) {
    TextGenerator plain, styled;
    auto s = settings(1000, 400, 20);
    plain.populate("xx", s);
    float width = quadRight(plain, 0) - quadLeft(plain, 0);
    styled.populate("<b>x</b><i>x</i>", s);
    EXPECT_GT(quadRight(styled, 3) - quadLeft(styled, 3), width);   // emboldened
    EXPECT_GT(quadRight(styled, 11) - quadLeft(styled, 11), width);  // slanted
    // Tags take no room: the second x starts where the bold one's advance ends.
    EXPECT_GT(quadLeft(styled, 11), quadLeft(plain, 1) - 0.01f);

    styled.populate("a<size=40>x</size>a", s);
    EXPECT_GT(quadTop(styled, 10) - styled.verts()[10 * 4 + 3].position.y,
              1.8f * (quadTop(plain, 0) - plain.verts()[3].position.y));
    // The line is as tall as its largest characters.
    EXPECT_EQ(styled.lines()[0].height, static_cast<int>(std::round(texttest::sans().lineHeight(40))));
    // A size applies at the scale factor too.
    s.scaleFactor = 2;
    styled.populate("<size=20>x</size>", s);
    EXPECT_EQ(styled.lines()[0].height, static_cast<int>(std::round(texttest::sans().lineHeight(40))));
}

}  // namespace
