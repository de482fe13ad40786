#include "engine/tween/TextReveal.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using engine::tween::ScrambleMode;
using engine::tween::TextReveal;

namespace {

// The text after each character of the end text is typed: steps[k] at progress k / n.
std::vector<std::string> steps(std::string_view start, std::string_view end, bool rich) {
    TextReveal reveal;
    reveal.prepare(start, end, rich);
    size_t n = reveal.characterCount();
    std::vector<std::string> out;
    for (size_t k = 0; k <= n; ++k) out.push_back(reveal.textAt(n == 0 ? 1.0f : float(k) / float(n)));
    return out;
}

using Steps = std::vector<std::string>;

}  // namespace

TEST(TextReveal, TypesOverTheStartTextAndClampsProgress) {
    TextReveal reveal;
    reveal.prepare("xxxxxx", "abcd", false);
    struct Case {
        float p;
        const char* shown;
    } cases[] = {
        {0, "xxxxxx"}, {0.25f, "axxxxx"}, {0.5f, "abxxxx"}, {0.99f, "abcxxx"}, {1, "abcd"},
        {-1, "xxxxxx"}, {3, "abcd"},       {std::numeric_limits<float>::quiet_NaN(), "xxxxxx"},
    };
    for (const auto& c : cases) EXPECT_EQ(reveal.textAt(c.p), c.shown) << c.p;

    EXPECT_EQ(steps("", "abc", false), (Steps{"", "a", "ab", "abc"}));
    reveal.prepare("abc", "", false);  // typing nothing over a text: it stays until the end
    EXPECT_EQ(reveal.textAt(0.5f), "abc");
    EXPECT_EQ(reveal.textAt(1), "");
    reveal.prepare("", "", true);
    EXPECT_EQ(reveal.textAt(0.5f), "");
}

TEST(TextReveal, CountsCodePointsAndBadBytesOneByOne) {
    EXPECT_EQ(steps("", "日本😀a", false), (Steps{"", "日", "日本", "日本😀", "日本😀a"}));
    // Typing one text of multi-byte characters over another never splits either.
    TextReveal reveal;
    reveal.prepare("ёжик", "日本", false);
    EXPECT_EQ(reveal.textAt(0.5f), "日жик");

    // A cut-off sequence, a stray continuation byte, an impossible byte, an overlong '/' and an
    // encoded surrogate: each byte is a character of its own.
    std::string bad = "\xE6\x97" "a\x80\xFF\xC0\xAF\xED\xA0\x80";
    reveal.prepare("", bad, false);
    ASSERT_EQ(reveal.characterCount(), 10u);
    for (size_t k = 0; k <= 10; ++k) EXPECT_EQ(reveal.textAt(float(k) / 10), bad.substr(0, k)) << k;
}

TEST(TextReveal, TagsComeWholeWithTheNextCharacterAndStayBalanced) {
    struct Case {
        const char* end;
        Steps shown;
    } cases[] = {
        {"<color=#ff0000>ab</color>cd",
         {"", "<color=#ff0000>a</color>", "<color=#ff0000>ab</color>", "<color=#ff0000>ab</color>c",
          "<color=#ff0000>ab</color>cd"}},
        {"<b><i>xy</i></b>z", {"", "<b><i>x</i></b>", "<b><i>xy</i></b>", "<b><i>xy</i></b>z"}},
        {"a<b>b</b>", {"", "a", "a<b>b</b>"}},
        {"<size=30>ab", {"", "<size=30>a", "<size=30>ab"}},    // never closed: nothing to add
        {"a</b>b", {"", "a", "a</b>b"}},                       // closes nothing: a tag all the same
        {"<b>a<b>b</b>c</b>", {"", "<b>a</b>", "<b>a<b>b</b></b>", "<b>a<b>b</b>c</b>"}},
        {"<b>日</b>本", {"", "<b>日</b>", "<b>日</b>本"}},
        {"<b></b>", {"<b></b>"}},                              // all tags: shown at the end
        // No tags: a '<' without its '>', an empty pair, a '<' before another '<'.
        {"a<b", {"", "a", "a<", "a<b"}},
        {"<>", {"", "<", "<>"}},
        {"<<i>x</i>", {"", "<", "<<i>x</i>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(steps("", c.end, true), c.shown) << c.end;
    // Without rich text tags are typed like any other characters.
    EXPECT_EQ(steps("", "<b>x", false), (Steps{"", "<", "<b", "<b>", "<b>x"}));
}

TEST(TextReveal, TheStartTextsTailReopensItsTags) {
    TextReveal reveal;
    reveal.prepare("<color=#00ff00>wx<b>yz</b></color>", "ab", true);
    EXPECT_EQ(reveal.textAt(0), "<color=#00ff00>wx<b>yz</b></color>");
    EXPECT_EQ(reveal.textAt(0.5f), "a<color=#00ff00>x<b>yz</b></color>");
    reveal.prepare("<color=#00ff00>wx<b>yz</b></color>", "abc", true);
    EXPECT_EQ(reveal.textAt(0.7f), "ab<color=#00ff00><b>yz</b></color>");
    reveal.prepare("<b></b>", "ab", true);
    EXPECT_EQ(reveal.textAt(0), "<b></b>");
    EXPECT_EQ(reveal.textAt(0.5f), "a");
    // Tags of the end text close before the tail starts.
    reveal.prepare("wxyz", "<i>ab</i>", true);
    EXPECT_EQ(reveal.textAt(0.5f), "<i>a</i>xyz");
}

TEST(TextReveal, ScrambleFillsWhatIsLeftFromItsSet) {
    struct Case {
        ScrambleMode mode;
        std::string_view set;
    } cases[] = {
        {ScrambleMode::Digits, "0123456789"},
        {ScrambleMode::Letters, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {ScrambleMode::Spaces, " "},
    };
    for (const auto& c : cases) {
        TextReveal reveal;
        reveal.prepare("start text", "<b>日本語</b>abc", true, c.mode, 5);
        EXPECT_EQ(reveal.textAt(0).size(), 6u);
        std::string half = reveal.textAt(0.5f);
        ASSERT_EQ(half.rfind("<b>日本語</b>", 0), 0u) << half;
        std::string rest = half.substr(std::string("<b>日本語</b>").size());
        EXPECT_EQ(rest.size(), 3u);
        EXPECT_EQ(rest.find_first_not_of(c.set), std::string::npos) << rest;
        EXPECT_EQ(reveal.textAt(1), "<b>日本語</b>abc");
    }
    // Letters come from the whole set over a long enough run.
    TextReveal letters;
    letters.prepare("", std::string(400, 'x'), false, ScrambleMode::Letters, 1);
    std::string all = letters.textAt(0);
    EXPECT_NE(all.find_first_of("ABCXYZ"), std::string::npos);
    EXPECT_NE(all.find_first_of("abcxyz"), std::string::npos);
}

TEST(TextReveal, ScrambleIsRepeatableWithItsSeed) {
    TextReveal a, b, c;
    a.prepare("", "twenty-four characters!!", false, ScrambleMode::Letters, 9);
    b.prepare("", "twenty-four characters!!", false, ScrambleMode::Letters, 9);
    c.prepare("", "twenty-four characters!!", false, ScrambleMode::Letters, 10);
    bool differs = false;
    for (float p : {0.0f, 0.1f, 0.1f, 0.5f, 0.9f}) {
        std::string shown = a.textAt(p);
        EXPECT_EQ(shown, b.textAt(p)) << p;
        differs |= shown != c.textAt(p);
    }
    EXPECT_TRUE(differs);
    // Preparing again starts the seed's sequence again.
    TextReveal fresh;
    fresh.prepare("", "twenty-four characters!!", false, ScrambleMode::Letters, 9);
    std::string first = fresh.textAt(0.2f);
    a.prepare("", "twenty-four characters!!", false, ScrambleMode::Letters, 9);
    EXPECT_EQ(a.textAt(0.2f), first);
}

TEST(TextReveal, StepsAllocateNothingOncePrepared) {
    const std::string longStart = "<color=#00ff00>" + std::string(300, 's') + "<b>" + std::string(50, 't') + "</b></color>";
    const std::string longEnd = "<size=40>" + std::string(200, 'e') + "</size><i>终" + std::string(100, 'f') + "</i>";
    for (ScrambleMode mode : {ScrambleMode::None, ScrambleMode::Digits}) {
        TextReveal reveal;
        reveal.prepare(longStart, longEnd, true, mode, 3);
        allocationcounter::start();
        size_t bytes = 0;
        for (int k = 0; k <= 1000; ++k) bytes += reveal.textAt(k / 1000.0f).size();
        EXPECT_EQ(allocationcounter::stop(), 0u) << int(mode);
        EXPECT_GT(bytes, 0u);
    }
}
