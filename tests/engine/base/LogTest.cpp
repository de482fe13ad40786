/*
 * Checks the log through its two listeners: LogCapture, which records lines from any thread for as
 * long as it lives, and observers, which are called for each line until removed by id.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <thread>

using engine::LogCapture;
using engine::LogLevel;

TEST(Log, CaptureSeesExactTextsAndLevels) {
    LogCapture capture;
    engine::log::error("luaMainTable is nil");
    // 0.25 is exact in binary, so the formatted text is predictable.
    engine::log::info("Register lua type cost time: {0}", 0.25);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "luaMainTable is nil"));
    EXPECT_FALSE(capture.contains(LogLevel::Info, "luaMainTable is nil"));
    EXPECT_TRUE(capture.contains(LogLevel::Info, "Register lua type cost time: 0.25"));
}

TEST(Log, CaptureCollectsFromOtherThreadsAndStopsWhenGone) {
    auto capture = std::make_unique<LogCapture>();
    // The join makes all hundred lines complete before they are counted.
    std::thread([] {
        for (int i = 0; i < 100; ++i) engine::log::info("line {}", i);
    }).join();
    EXPECT_EQ(capture->lines().size(), 100u);
    capture.reset();
    engine::log::info("after the capture is gone");  // must not touch the dead capture
    LogCapture fresh;
    EXPECT_TRUE(fresh.lines().empty());
}

namespace engine {
namespace {

// Logging from inside an observer calls it again. The warning is noted as "2 first", the flag is
// raised and "echo" is logged; the nested call notes "1 echo" and returns at the flag, which ends
// the recursion. The leading digits are the numeric values of the levels.
TEST(Log, ObserversSeeEveryLineAndMayLogThemselves) {
    LogCapture capture;
    std::vector<std::string> seen;
    bool inside = false;
    const int id = log::addObserver([&](LogLevel level, std::string_view text) {
        seen.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(text));
        if (inside) return;
        inside = true;
        log::info("echo");  // must not wait on the log's own lock
        inside = false;
    });
    log::warn("first");
    log::removeObserver(id);
    log::error("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"2 first", "1 echo"}));
    EXPECT_TRUE(capture.contains(LogLevel::Info, "echo"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "after"));
}

}  // namespace
}  // namespace engine
