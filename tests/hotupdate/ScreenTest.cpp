// The hot-update screen: the logo of the player's language, the download bar's animation and its
// megabyte text.
#include "HotUpdateFixture.h"

#include "hotupdate/HotUpdateView.h"
#include "platform/SystemLanguage.h"

#include <gmock/gmock.h>

namespace quillmoor::testing {
namespace {

using LL = engine::LogLevel;

TEST(HotUpdateScreenText, ShowsTheShownShareOfTheVolumeWithTwoDecimalsAndGrouping) {
    EXPECT_EQ(downloadProgressText(0, 0, 0), "Update(0.00M/0.00M)");
    EXPECT_EQ(downloadProgressText(3, 4, 0), "Update(0.00M/0.00M)");
    EXPECT_EQ(downloadProgressText(1, 2, 2097152), "Update(1.00M/2.00M)");
    EXPECT_EQ(downloadProgressText(2, 2, int64_t(1234567) * 1048576 / 1000), "Update(1,234.57M/1,234.57M)");
    EXPECT_EQ(formatGroupedTwoDecimals(999.999f), "1,000.00");
    EXPECT_EQ(formatGroupedTwoDecimals(-1234.5f), "-1,234.50");
}

class HotUpdateScreen : public HotUpdateFixture {
protected:
    ~HotUpdateScreen() override { overrideSystemLanguage(std::nullopt); }
};

TEST_F(HotUpdateScreen, PicksTheLogoOfTheStoredLanguageElseTheDevicesOne) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        SystemLanguage device;
        int logo;
    } cases[] = {
        {"41", SystemLanguage::English, 1},   {nullptr, SystemLanguage::Korean, 3}, {"", SystemLanguage::Korean, 3},
        {"10", SystemLanguage::Japanese, 0},  {"6", SystemLanguage::English, 4},    {"40", SystemLanguage::English, 4},
        {"22", SystemLanguage::English, 2},   {"30", SystemLanguage::English, 5},   {"36", SystemLanguage::English, 6},
        {"39", SystemLanguage::English, 7},   {"abc", SystemLanguage::Thai, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        prefs_->deleteAll();
        if (c.stored) prefs_->setString("curLanguage_hw", c.stored);
        overrideSystemLanguage(c.device);
        log_.clear();
        auto& hot = boot();
        frames();
        EXPECT_EQ(hot.view().logoIndex, c.logo);
        EXPECT_TRUE(log_.contains(LL::Error, systemLanguageName(c.device)));
    }
    EXPECT_TRUE(log_.containsSubstring("the stored language \"abc\" is not a number; the device language is used"));
    prefs_->setInt("curLanguage_hw", 23);  // scripts may store it as a number
    auto& hot = boot();
    frames();
    EXPECT_EQ(hot.view().logoIndex, 3);
}

TEST_F(HotUpdateScreen, DownloadBarMovesAtEightTimesTheGapAndNeverSlowerThanEightFilesASecond) {
    auto& hot = boot();
    ASSERT_TRUE(runToGame());  // nothing to extract or update: the component is idle
    hot.curState = CHotUpdate::HUS_正在热更新;
    hot.maxHotUpdateNum = 10;
    hot.curHotUpdateNum = 4;
    hot.hotResSize = 10 * 1048576;
    const float dt = 1.0f / 45.0f;
    frames();
    EXPECT_NEAR(hot.view().sliderValue, dt * 32, 1e-4);  // gap 4: 32 files a second
    EXPECT_EQ(hot.view().sliderMax, 10);
    float before = hot.view().sliderValue;
    frames(200);
    // The floor of 8 files a second may step just past the written count; the slider only stops at
    // its maximum.
    EXPECT_GE(hot.view().sliderValue, 4);
    EXPECT_LT(hot.view().sliderValue, 4 + dt * 8);
    EXPECT_THAT(hot.view().progressText, ::testing::MatchesRegex("Update\\(4\\.[01][0-9]M/10\\.00M\\)"));
    before = hot.view().sliderValue;
    hot.curHotUpdateNum = 10;
    frames(2000);
    EXPECT_FLOAT_EQ(hot.view().sliderValue, 10);
    EXPECT_GT(hot.view().sliderValue, before);
    EXPECT_EQ(hot.curState, CHotUpdate::HUS_热更完毕);  // the completion step ran when the bar reached the end
}

}  // namespace
}  // namespace quillmoor::testing
