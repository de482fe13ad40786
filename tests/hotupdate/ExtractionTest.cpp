// First start of an application version: the packaged content is copied into the content folder,
// fifteen files at a time, by file copies or, where the content is reachable only as a URL, by
// web requests.
#include "HotUpdateFixture.h"

#include "hotupdate/HotUpdateView.h"

#include <gmock/gmock.h>

namespace quillmoor::testing {
namespace {

using ::testing::ElementsAre;
using LL = engine::LogLevel;

Files numberedFiles(int count) {
    Files files;
    for (int i = 0; i < count; ++i) files["lua/f" + std::to_string(i) + ".lua"] = "-- " + std::to_string(i);
    return files;
}

class Extraction : public HotUpdateFixture {};

TEST_F(Extraction, CopiesInBatchesOfFifteenAndFinishesAfterTheLastCopy) {
    struct Case {
        int files;
        std::vector<int32_t> countAfterEachFrame;  // the last entry is the finished count
    } cases[] = {
        {31, {15, 30, 31}},
        {15, {15}},
        {1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        std::filesystem::remove_all(dir_ / "packaged");
        std::filesystem::remove_all(dir_ / "data");
        prefs_->deleteAll();
        log_.clear();
        writePackaged(numberedFiles(c.files));
        auto& hot = boot();
        std::vector<int32_t> seen;
        for (size_t f = 0; f < c.countAfterEachFrame.size(); ++f) {
            frames();
            seen.push_back(hot.curCopyNum);
        }
        EXPECT_EQ(seen, c.countAfterEachFrame);
        EXPECT_EQ(hot.maxCopyNum, c.files);
        EXPECT_TRUE(log_.contains(LL::Info, "本地版本号: 1.0.0.1"));  // the version check followed
        EXPECT_EQ(events().front(), "dot_1");
        EXPECT_EQ(events().back(), "dot_2");
        EXPECT_EQ(dataFile("lua/f0.lua"), "-- 0");
        EXPECT_EQ(dataFile("version.txt"), "1.0.0.1");
        EXPECT_EQ(prefs_->getString("shouldCopyPersistent"), "1.0.0");
        EXPECT_FALSE(hot.view().tipsVisible);
        ASSERT_TRUE(runToGame());
    }
}

TEST_F(Extraction, SendsEachPercentEventOnceInOrder) {
    std::vector<std::string> sent;
    bool flags[9] = {};
    std::array<bool*, 9> marks{};
    for (int k = 0; k < 9; ++k) marks[k] = &flags[k];
    auto send = [&](const std::string& name) { sent.push_back(name); };
    sendCopyPercentEvents(20, 100, marks, send);
    EXPECT_THAT(sent, ElementsAre("dot_31", "dot_32"));
    sendCopyPercentEvents(20, 100, marks, send);
    sendCopyPercentEvents(100, 100, marks, send);
    EXPECT_THAT(sent, ElementsAre("dot_31", "dot_32", "dot_33", "dot_34", "dot_35", "dot_36", "dot_37", "dot_38",
                                  "dot_39"));
    sendCopyPercentEvents(100, 100, marks, send);
    EXPECT_EQ(sent.size(), 9u);
}

// The last copies can finish within one frame, before the screen shows the full count.
TEST_F(Extraction, SendsEveryPercentEventLeftWhenTheLastCopyFinishes) {
    writePackaged(numberedFiles(43));
    boot();
    ASSERT_TRUE(runToGame());
    EXPECT_THAT(events(), ElementsAre("dot_1", "dot_31", "dot_32", "dot_33", "dot_34", "dot_35", "dot_36", "dot_37",
                                      "dot_38", "dot_39", "dot_2"));
}

TEST_F(Extraction, AnEmptyManifestFinishesAtOnce) {
    writePackaged({});
    auto& hot = boot();
    frames();
    EXPECT_EQ(hot.maxCopyNum, 0);
    EXPECT_THAT(events(), ElementsAre("dot_1", "dot_2"));
    EXPECT_TRUE(runToGame());
}

TEST_F(Extraction, IsSkippedOnlyWhenTheContentAndTheMarkerOfThisVersionAreThere) {
    writePackaged(numberedFiles(2));
    writeExtracted({{"lua/downloaded.lua", "new"}});
    {
        boot();
        frames();
        EXPECT_TRUE(log_.contains(LL::Info, "本地版本号: 1.0.0.1"));
        EXPECT_TRUE(events().empty());
        EXPECT_TRUE(dataHas("lua/downloaded.lua"));
    }
    // Another application version (or only another marker text) extracts again, from scratch.
    prefs_->setString("shouldCopyPersistent", "0.9.0");
    auto& hot = boot();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(hot.maxCopyNum, 2);
    EXPECT_FALSE(dataHas("lua/downloaded.lua"));
    EXPECT_TRUE(dataHas("lua/f1.lua"));
}

TEST_F(Extraction, AFailedCopyCountsButTheExtractionIsRepeatedNextStart) {
    writePackaged(numberedFiles(3));
    std::filesystem::remove(dir_ / "packaged/lua/f1.lua");
    testsupport::writeFile(dir_ / "packaged/files.txt",
                           testsupport::readFile(dir_ / "packaged/files.txt") + "../outside.lua|x|1\n");
    testsupport::writeFile(dir_ / "packaged/outside.lua", "escaped");
    auto& hot = boot();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(hot.curCopyNum, 4);
    EXPECT_TRUE(dataHas("lua/f2.lua"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data/outside.lua"));
    EXPECT_TRUE(log_.containsSubstring("packaged manifest line 4: the path contains \"..\" (../outside.lua)"));
    EXPECT_TRUE(log_.containsSubstring("cannot extract " + packaged() + "/lua/f1.lua"));
    EXPECT_FALSE(prefs_->hasKey("shouldCopyPersistent"));
    EXPECT_EQ(events().back(), "dot_2");
}

TEST_F(Extraction, ReadsPackagedContentThroughWebRequestsWhereItIsAUrl) {
    Files files = numberedFiles(17);
    files["lua/with space#1.lua"] = "odd name";
    writePackaged(files);
    engine::Application::instance().setStreamingAssetsPath("file://" + packaged());
    auto& hot = boot();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(hot.curCopyNum, 18);
    EXPECT_EQ(dataFile("lua/f16.lua"), "-- 16");
    EXPECT_EQ(dataFile("lua/with space#1.lua"), "odd name");
    EXPECT_EQ(dataFile("version.txt"), "1.0.0.1");
    EXPECT_EQ(prefs_->getString("shouldCopyPersistent"), "1.0.0");
}

}  // namespace
}  // namespace quillmoor::testing
