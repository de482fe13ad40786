#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <thread>

using engine::LogCapture;
using engine::LogLevel;

TEST(Log, CaptureSeesExactTextsAndLevels) {
    LogCapture capture;
    engine::log::error("luaMainTable is nil");
    engine::log::info("Register lua type cost time: {0}", 0.25);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "luaMainTable is nil"));
    EXPECT_FALSE(capture.contains(LogLevel::Info, "luaMainTable is nil"));
    EXPECT_TRUE(capture.contains(LogLevel::Info, "Register lua type cost time: 0.25"));
}

TEST(Log, CaptureCollectsFromOtherThreadsAndStopsWhenGone) {
    auto capture = std::make_unique<LogCapture>();
    std::thread([] {
        for (int i = 0; i < 100; ++i) engine::log::info("line {}", i);
    }).join();
    EXPECT_EQ(capture->lines().size(), 100u);
    capture.reset();
    engine::log::info("after the capture is gone");  // must not touch the dead capture
    LogCapture fresh;
    EXPECT_TRUE(fresh.lines().empty());
}
