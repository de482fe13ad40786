#include "engine/base/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read log lines through LogCapture; keep the terminal for failures.
    engine::log::setConsoleLevel(engine::LogLevel::Error);
    return RUN_ALL_TESTS();
}
