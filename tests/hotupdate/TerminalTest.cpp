// The boot screen on a terminal: the progress bar line and the prompt line.
#include "hotupdate/HotUpdateTerminal.h"

#include <gtest/gtest.h>

namespace quillmoor {
namespace {

TEST(HotUpdateTerminalLines, DrawTheSlidersShareAndThePrompt) {
    HotUpdateView view;
    view.progressText = "Decompression(4/10)";
    struct Case {
        float min, max, value;
        const char* line;
    } cases[] = {
        {0, 10, 4, "[####------] Decompression(4/10)"},
        {0, 10, 10, "[##########] Decompression(4/10)"},
        {0, 0, 0, "[----------] Decompression(4/10)"},  // an empty range draws nothing filled
        {5, 15, 10, "[#####-----] Decompression(4/10)"},
    };
    for (const auto& c : cases) {
        view.setSlider(c.min, c.max, c.value);
        EXPECT_EQ(terminalProgressLine(view, 10), c.line);
    }
    view.progressBarVisible = false;
    view.progressText = "Finished Hotupdate";
    EXPECT_EQ(terminalProgressLine(view, 10), "Finished Hotupdate");

    EXPECT_EQ(terminalPromptLine(view), "");
    view.popVisible = true;
    view.popType = PopPanelType::NewApplication;
    view.popMessage = "New version is now available, please go to download";
    EXPECT_EQ(terminalPromptLine(view), "New version is now available, please go to download [button: go to the store]");
    view.popType = PopPanelType::DownloadError;
    EXPECT_NE(terminalPromptLine(view).find("[button: retry]"), std::string::npos);
}

}  // namespace
}  // namespace quillmoor
