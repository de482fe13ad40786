// First start of an application version: the packaged content is copied into the content folder,
// by file copies on the background worker or, where the content is reachable only as a URL, by
// web requests fifteen at a time.
#include "HotUpdateFixture.h"

#include "hotupdate/HotUpdateView.h"
#include "support/HttpTestServer.h"

#include <gmock/gmock.h>

namespace quillmoor::testing {
namespace {

using ::testing::ElementsAre;
using LL = engine::LogLevel;
using namespace std::chrono_literals;

Files numberedFiles(int count) {
    Files files;
    for (int i = 0; i < count; ++i) files["lua/f" + std::to_string(i) + ".lua"] = "-- " + std::to_string(i);
    return files;
}

class Extraction : public HotUpdateFixture {};

// Files on disk are copied on the background worker; the count only grows, frame by frame, and the
// version check follows the last copy.
TEST_F(Extraction, CopiesEveryFileAndFinishesAfterTheLastCopy) {
    for (int files : {31, 15, 1}) {
        SCOPED_TRACE(files);
        std::filesystem::remove_all(dir_ / "packaged");
        std::filesystem::remove_all(dir_ / "data");
        prefs_->deleteAll();
        log_.clear();
        writePackaged(numberedFiles(files));
        auto& hot = boot();
        std::vector<int32_t> seen{0};
        ASSERT_TRUE(framesUntil([&] {
            if (hot.curState == CHotUpdate::HUS_解压资源) {
                EXPECT_GE(hot.curCopyNum, seen.back());
            }
            seen.push_back(hot.curCopyNum);
            return hot.curState == CHotUpdate::HUS_检测热更新 || hot.curState == CHotUpdate::HUS_热更完毕;
        }));
        EXPECT_EQ(hot.curCopyNum, files);
        EXPECT_EQ(hot.maxCopyNum, files);
        EXPECT_TRUE(log_.contains(LL::Info, "本地版本号: 1.0.0.1"));  // the version check followed
        EXPECT_EQ(events().front(), "dot_1");
        EXPECT_EQ(events().back(), "dot_2");
        EXPECT_EQ(dataFile("lua/f0.lua"), "-- 0");
        EXPECT_EQ(dataFile("lua/f" + std::to_string(files - 1) + ".lua"), "-- " + std::to_string(files - 1));
        EXPECT_EQ(dataFile("version.txt"), "1.0.0.1");
        EXPECT_EQ(shellPrefs_->getString("shouldCopyPersistent"), "1.0.0");
        EXPECT_FALSE(hot.view().tipsVisible);
        ASSERT_TRUE(runToGame());
    }
}

// The copying does not wait for frames: the worker copies every file while the frame loop waits,
// and the next frame counts them all.
TEST_F(Extraction, CopiesGoOnBetweenFrames) {
    writePackaged(numberedFiles(100));
    auto& hot = boot();
    frames();
    ASSERT_EQ(hot.curState, CHotUpdate::HUS_解压资源);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!dataHas("lua/f99.lua") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(dataHas("lua/f99.lua"));
    // The last copy reports a moment after its file appears (longer on a loaded machine).
    const auto reported = std::chrono::steady_clock::now() + 3s;
    while (hot.curState == CHotUpdate::HUS_解压资源 && std::chrono::steady_clock::now() < reported) {
        std::this_thread::sleep_for(1ms);
        frames();
    }
    EXPECT_EQ(hot.curCopyNum, 100);
    EXPECT_EQ(events().back(), "dot_2");
}

// Packaged content behind a URL is read fifteen files at a time, and the next read starts as soon
// as one ends, while the frame loop waits.
TEST_F(Extraction, UrlReadsGoOnBetweenFrames) {
    writePackaged(numberedFiles(40));
    testsupport::HttpTestServer server;
    server.serveDirectory("/packaged/", packaged());
    engine::Application::instance().setStreamingAssetsPath(server.url("/packaged"));
    auto& hot = boot();
    ASSERT_TRUE(framesUntil([&] { return hot.curState == CHotUpdate::HUS_解压资源; }));
    auto fileReads = [&] {
        size_t n = 0;
        for (const auto& r : server.requests()) n += r.path.starts_with("/packaged/lua/");
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (fileReads() < 40 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(fileReads(), 40u);  // no frame ran since the first fifteen went out
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(hot.curCopyNum, 40);
    EXPECT_EQ(dataFile("lua/f39.lua"), "-- 39");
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
    shellPrefs_->setString("shouldCopyPersistent", "0.9.0");
    auto& hot = boot();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(hot.maxCopyNum, 2);
    EXPECT_FALSE(dataHas("lua/downloaded.lua"));
    EXPECT_TRUE(dataHas("lua/f1.lua"));
}

// The scripts' preferences hold nothing of the shell's: deleting all of them leaves a downloaded
// update in place. A marker that an earlier version kept among them is moved to the shell's store.
TEST_F(Extraction, TheMarkerIsOutOfTheScriptsReach) {
    writePackaged(numberedFiles(2));
    writeExtracted({{"lua/downloaded.lua", "new"}});
    prefs_->setString("curLanguage_hw", "1");
    prefs_->deleteAll();  // what Engine.Prefs.deleteAll() does
    {
        boot();
        frames();
        EXPECT_TRUE(events().empty());
        EXPECT_TRUE(dataHas("lua/downloaded.lua"));
    }
    shellPrefs_->deleteAll();
    prefs_->setString("shouldCopyPersistent", "1.0.0");
    boot();
    frames();
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(dataHas("lua/downloaded.lua"));
    EXPECT_EQ(shellPrefs_->getString("shouldCopyPersistent"), "1.0.0");
    EXPECT_FALSE(prefs_->hasKey("shouldCopyPersistent"));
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
    EXPECT_FALSE(shellPrefs_->hasKey("shouldCopyPersistent"));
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
    EXPECT_EQ(shellPrefs_->getString("shouldCopyPersistent"), "1.0.0");
}

}  // namespace
}  // namespace quillmoor::testing
