#include "ui/UIRichTextParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quillmoor::UIRichText;
using quillmoor::UIRichTextParser;
using Tags = UIRichText::Tags;
using Effect = UIRichText::Effect;

namespace {

// One parse as the label runs it: records in closing order, tags left open make it an error.
struct Parsed {
    bool tagConsumed = false;
    std::string text;
    std::vector<Effect> effects;
    bool error = false;
    bool leftOpen = false;
};

Parsed parse(UIRichTextParser& p, std::string_view source) {
    Parsed out;
    std::vector<Effect> es;
    Effect eff;
    bool ret = false;
    p.reset(source);
    while (p.parseEffect(es, eff, ret)) {
        out.tagConsumed = true;
        if (ret) out.effects.push_back(eff);
    }
    out.text = p.toString();
    out.leftOpen = !es.empty();
    if (out.leftOpen) p.close(true);
    out.error = p.isError();
    return out;
}

Parsed parse(std::string_view source) {
    UIRichTextParser p;
    return parse(p, source);
}

struct Range {
    Tags tag;
    int ia, ib, deep;
};

TEST(UIRichTextParser, OutputTextAndEffectRecords) {
    struct Case {
        const char* source;
        const char* text;
        std::vector<Range> records;  // in the order they come out
    };
    const Case cases[] = {
        // Plain text and the worked example.
        {"no tags here", "no tags here", {}},
        {"<outline=2,1,#000000>Hi</outline> and <b>you</b>!", "Hi and <b>you</b>!", {{Tags::Outline, 0, 2, 0}}},
        {"<gradient=#f00,#00f>ab</gradient>.", "ab.", {{Tags::Gradient, 0, 2, 0}}},
        {"<image>xy</image>.", "xy.", {{Tags::Image, 0, 2, 0}}},
        // Inner records come out before the records that enclose them.
        {"<outline=1,0,#000><gradient=#fff,#000>x</gradient></outline>.", "x.",
         {{Tags::Gradient, 0, 1, 1}, {Tags::Outline, 0, 1, 0}}},
        {"a<shadow>b<underline>c</underline>d</shadow><click>e</click>", "abcde",
         {{Tags::Underline, 2, 3, 1}, {Tags::Shadow, 1, 4, 0}, {Tags::Click, 4, 5, 0}}},
        // Generator tags count towards the depth and stay where they stand, also around effect tags.
        {"<b>a<outline=1,0,#000>c</outline>d</b>", "<b>acd</b>", {{Tags::Outline, 4, 5, 1}}},
        {"<color=#ff0000><size=30>x</size></color>", "<color=#ff0000><size=30>x</size></color>", {}},
        {"<i><text>x</text></i>y", "<i>x</i>y", {{Tags::Text, 3, 4, 1}}},
        // A closing tag at the very end of the text is read.
        {"<b>x</b>", "<b>x</b>", {}},
        {"x<image></image>", "x", {{Tags::Image, 1, 1, 0}}},
        // Ranges count characters, not bytes.
        {"\xC3\xA9<image>\xE6\x97\xA5</image>", "\xC3\xA9\xE6\x97\xA5", {{Tags::Image, 1, 2, 0}}},
        // Names match as prefixes, the latest table entry winning.
        {"<bold>x</b>", "<bold>x</b>", {}},
        {"<imagery>x</image>", "x", {{Tags::Image, 0, 1, 0}}},
        // An unknown tag ends the scan: it and everything after it are copied verbatim.
        {"a<p>b<outline=1,0,#000>c</outline>.", "a<p>b<outline=1,0,#000>c</outline>.", {}},
        {"<B>x</B>", "<B>x</B>", {}},
        {"<image>a</image>b<zzz><image>c</image>", "ab<zzz><image>c</image>", {{Tags::Image, 0, 1, 0}}},
        // A '<' without a '>' after it is text.
        {"<image>a</image> 1 < 2", "a 1 < 2", {{Tags::Image, 0, 1, 0}}},
    };
    for (const Case& c : cases) {
        Parsed r = parse(c.source);
        EXPECT_FALSE(r.error) << c.source;
        EXPECT_EQ(r.text, c.text) << c.source;
        ASSERT_EQ(r.effects.size(), c.records.size()) << c.source;
        for (size_t k = 0; k < c.records.size(); ++k) {
            const Effect& e = r.effects[k];
            EXPECT_EQ(e.tag, c.records[k].tag) << c.source << " #" << k;
            EXPECT_EQ(e.ia, c.records[k].ia) << c.source << " #" << k;
            EXPECT_EQ(e.ib, c.records[k].ib) << c.source << " #" << k;
            EXPECT_EQ(e.deep, c.records[k].deep) << c.source << " #" << k;
        }
    }
    EXPECT_FALSE(parse("no tags here").tagConsumed);
    EXPECT_FALSE(parse("a<p>b").tagConsumed);
}

TEST(UIRichTextParser, OutlineAndGradientAttributes) {
    Parsed r = parse("<outline=2,1,#000000>Hi</outline>");
    ASSERT_EQ(r.effects.size(), 1u);
    EXPECT_EQ(r.effects[0].size, 2.0f);
    EXPECT_EQ(r.effects[0].precision, 1);
    EXPECT_EQ(r.effects[0].color, (engine::Color{0, 0, 0, 1}));

    struct Case {
        const char* colour;
        engine::Color expected;
    };
    const Case cases[] = {
        {"#ff0000", {1, 0, 0, 1}},
        {"#ff000080", {1, 0, 0, 128 / 255.0f}},
        {"#f80", {1, 136 / 255.0f, 0, 1}},
        {"#FFffFF", {1, 1, 1, 1}},
        {"red", {0, 0, 0, 1}},                          // not a '#': opaque black
        {"#ZZ0000", {595 / 255.0f, 0, 0, 1}},           // 'Z' is 35: out of range, kept as read
    };
    for (const Case& c : cases) {
        // The colour sits last, so whatever it leaves unread shows in the output only.
        Parsed g = parse(std::string("<gradient=") + c.colour + ",#00f>x</gradient>");
        ASSERT_EQ(g.effects.size(), 1u) << c.colour;
        const engine::Color& got = g.effects[0].color;
        EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.colour;
        EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.colour;
        EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.colour;
        EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.colour;
    }
    // 'red' consumes only its 'r': the second colour is read from "ed,#00f>", not a '#' either.
    Parsed g = parse("<gradient=red,#00f>x</gradient>");
    EXPECT_EQ(g.effects[0].color2, (engine::Color{0, 0, 0, 1}));
    g = parse("<gradient=#f00,#00f>x</gradient>");
    EXPECT_EQ(g.effects[0].color2, (engine::Color{0, 0, 1, 1}));
}

TEST(UIRichTextParser, IntegersReadAnyCharacterAndWrap) {
    struct Case {
        const char* source;
        float size;
        int precision;
    };
    const Case cases[] = {
        {"<outline=12,3,#000>x</outline>", 12, 3},
        {"<outline=a,0,#000>x</outline>", 49, 0},                     // 'a' - '0' is 49
        {"<outline=-1,0,#000>x</outline>", -29, 0},                   // '-' is 45: (45-48)*10 + 1
        {"<outline=99999999999,0,#000>x</outline>", 1215752191.0f, 0},  // wraps modulo 2^32
        {"<outline=,,#000>x</outline>", 0, 0},
    };
    for (const Case& c : cases) {
        Parsed r = parse(c.source);
        ASSERT_EQ(r.effects.size(), 1u) << c.source;
        EXPECT_EQ(r.effects[0].size, c.size) << c.source;
        EXPECT_EQ(r.effects[0].precision, c.precision) << c.source;
    }
}

TEST(UIRichTextParser, FieldsNotWrittenKeepTheLastRecordsValues) {
    Parsed r = parse("<outline=3,2,#f00>a</outline><outline>b</outline><gradient>c</gradient>");
    ASSERT_EQ(r.effects.size(), 3u);
    EXPECT_EQ(r.effects[1].size, 3.0f);
    EXPECT_EQ(r.effects[1].precision, 2);
    EXPECT_EQ(r.effects[1].color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(r.effects[2].color, (engine::Color{1, 0, 0, 1}));  // a gradient without '=' too
    EXPECT_EQ(r.effects[2].ia, 2);
}

TEST(UIRichTextParser, ErrorsReplaceTheOutput) {
    const char* cases[] = {
        "<outline=1,0,#000>x</gradient>.",  // closes another tag than the innermost
        "x</b>",                            // nothing open
        "<image>x</image></image>",
        "<outline=1,2>",                    // the colour reader runs past the end
        "<gradient=#fff>",
    };
    for (const char* source : cases) {
        Parsed r = parse(source);
        EXPECT_TRUE(r.error) << source;
        EXPECT_EQ(r.text, "[Rich text error]") << source;
    }
    // Values missing before the '>' are read from the text after it; only the end is an error.
    Parsed r = parse("<outline=1,2>abc</outline>");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.text, "abc");
    // Tags left open: the text stays, the error flag is set.
    r = parse("<outline=1,0,#000>abc");
    EXPECT_TRUE(r.leftOpen);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.text, "abc");
}

TEST(UIRichTextParser, GeneratorTagsLeftOpenLeaveNoMarkup) {
    struct Case {
        const char* source;
        const char* text;
    };
    const Case cases[] = {
        {"<b>x", "x"},
        {"<color=#ff0000>a<size=30>b", "ab"},
        // Only the tags still open lose their markup; closed ones stay where they stand.
        {"<b>a<i>b</i>c", "a<i>b</i>c"},
        {"<i>a</i><b>\xC3\xA9", "<i>a</i>\xC3\xA9"},
        {"<b><outline=1,0,#000>x</outline>y", "xy"},
        // The scan also ends at a '<' without '>' and at an unknown tag.
        {"<b>x<", "x<"},
        {"a<b>c<p>d", "ac<p>d"},
    };
    for (const Case& c : cases) {
        Parsed r = parse(c.source);
        EXPECT_TRUE(r.leftOpen) << c.source;
        EXPECT_EQ(r.text, c.text) << c.source;
    }
}

TEST(UIRichTextParser, DepthIsKeptModulo256) {
    std::string source;
    for (int k = 0; k < 300; ++k) source += "<image>";
    source += "x";
    for (int k = 0; k < 300; ++k) source += "</image>";
    Parsed r = parse(source);
    ASSERT_EQ(r.effects.size(), 300u);
    EXPECT_EQ(r.effects[0].deep, 299 % 256);
    EXPECT_EQ(r.effects[299].deep, 0);
    EXPECT_EQ(r.text, "x");
}

TEST(UIRichTextParser, OneParserServesParseAfterParse) {
    UIRichTextParser p;
    Parsed first = parse(p, "<image>ab</image>c");
    Parsed failed = parse(p, "x</b>");
    Parsed again = parse(p, "<image>ab</image>c");
    EXPECT_TRUE(failed.error);
    EXPECT_FALSE(again.error);
    EXPECT_EQ(again.text, first.text);
    ASSERT_EQ(again.effects.size(), 1u);
    EXPECT_EQ(again.effects[0].ib, 2);
}

}  // namespace
