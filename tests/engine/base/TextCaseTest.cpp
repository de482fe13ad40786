// ASCII case folding: only A-Z change, whatever the process's locale, so that bytes of UTF-8
// text and Latin-1 letters never compare equal to something else.
#include "engine/base/TextCase.h"

#include <gtest/gtest.h>

#include <clocale>

namespace engine {
namespace {

TEST(TextCase, FoldsOnlyAsciiLetters) {
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(toLowerAscii("Content-TYPE: ÄÖ @[`{"), "content-type: ÄÖ @[`{");
    EXPECT_EQ(toLowerAscii(std::string("\xC9\xDE", 2)), std::string("\xC9\xDE", 2));  // Latin-1 É, Þ stay

    struct Case {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {"Content-Type", "content-type", true},
        {"ABCDEF0123", "abcdef0123", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"@", "`", false},  // one apart from 'A' and 'a', but not letters
        {"\xC9", "\xE9", false},  // Latin-1 É and é
        {"[", "{", false},
    };
    for (const auto& c : cases) EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace engine
