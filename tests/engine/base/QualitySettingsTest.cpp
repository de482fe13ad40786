/*
 * Checks the process-wide quality settings: a level sets several values at once, anti-aliasing
 * follows only on request, and bad values throw or are clamped.
 */
#include "engine/base/QualitySettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engine {
namespace {

class QualitySettingsTest : public ::testing::Test {
protected:
    // The settings are shared by all tests in the process, so each test leaves the defaults
    // behind, even when an assertion ends it early.
    ~QualitySettingsTest() override { quality.reset(); }
    QualitySettings& quality = QualitySettings::instance();
};

TEST_F(QualitySettingsTest, ALevelBringsItsSettingsAndKeepsAntiAliasingUnlessExpensiveChangesApply) {
    quality.setLevel(5);
    EXPECT_EQ(quality.level(), 5);
    EXPECT_EQ(quality.antiAliasing(), 8);
    const float farShadows = quality.shadowDistance();

    quality.setLevel(0, false);
    EXPECT_EQ(quality.level(), 0);
    EXPECT_EQ(quality.antiAliasing(), 8);  // kept: it would remake every target
    EXPECT_LT(quality.shadowDistance(), farShadows);

    // The level is already 0, yet the call must still apply the anti-aliasing that was held back.
    quality.setLevel(0, true);
    EXPECT_EQ(quality.antiAliasing(), 0);
}

TEST_F(QualitySettingsTest, OutOfRangeValuesAreRefusedAndLeaveTheSettings) {
    EXPECT_THROW(quality.setLevel(6), std::out_of_range);
    EXPECT_THROW(quality.setLevel(-1), std::out_of_range);
    EXPECT_EQ(quality.level(), QualitySettings::kDefaultLevel);
    for (int count : {-1, 5}) EXPECT_THROW(quality.setVSyncCount(count), std::out_of_range) << count;
    for (int samples : {1, 3, 16, -2}) EXPECT_THROW(quality.setAntiAliasing(samples), std::out_of_range) << samples;
    for (int count = 0; count <= 4; ++count) {
        quality.setVSyncCount(count);
        EXPECT_EQ(quality.vSyncCount(), count);
    }
    // A negative distance is clamped to 0, unlike the values above, which throw.
    quality.setShadowDistance(-3);
    EXPECT_EQ(quality.shadowDistance(), 0);
}

}  // namespace
}  // namespace engine
