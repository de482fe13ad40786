#include "support/AllocationCounter.h"
#include "TextFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextGeneratorAllocations, PopulatingAgainAllocatesNothing) {
    // Wrapped Latin with generator tags, Vietnamese with combining marks, Thai, line breaks.
    std::string text;
    for (int k = 0; k < 20; ++k)
        text += "The <b>quick</b> <color=#ff8800>brown</color> <size=30>fox</size> "
                "Ti\xE1\xBA\xBFng Vie\xCC\xA3\xCC\x82t \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\n";
    engine::TextGenerator g;
    auto s = texttest::settings(300, 2000);
    ASSERT_TRUE(g.populate(text, s));  // glyphs enter the atlas, buffers reach their size
    uint64_t atlas = texttest::sans().atlasVersion();

    allocationcounter::start();
    bool again = g.populate(text, s);
    size_t allocations = allocationcounter::stop();
    EXPECT_TRUE(again);
    EXPECT_EQ(allocations, 0u) << (allocationcounter::countsLibraryAllocations() ? "malloc calls"
                                                                                 : "operator new calls");
    EXPECT_EQ(texttest::sans().atlasVersion(), atlas);

    // A shorter text of the same glyphs needs nothing new either.
    std::string_view half = std::string_view(text).substr(0, text.size() / 2);
    allocationcounter::start();
    g.populate(half, s);
    EXPECT_EQ(allocationcounter::stop(), 0u);
}

}  // namespace
