#include "hotupdate/HotUpdateTerminal.h"

#include "hotupdate/CHotUpdate.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace quillmoor {

std::string terminalProgressLine(const HotUpdateView& view, int width) {
    if (!view.progressBarVisible) return view.progressText;
    const float range = view.sliderMax - view.sliderMin;
    const float share = range > 0 ? (view.sliderValue - view.sliderMin) / range : 0.0f;
    const int filled = std::clamp(static_cast<int>(std::floor(share * static_cast<float>(width))), 0, width);
    std::string line = "[" + std::string(filled, '#') + std::string(width - filled, '-') + "]";
    if (!view.progressText.empty()) line += " " + view.progressText;
    return line;
}

std::string terminalPromptLine(const HotUpdateView& view) {
    if (!view.popVisible) return {};
    const char* action = view.popType == PopPanelType::NewApplication ? "go to the store" : "retry";
    return view.popMessage + " [button: " + action + "]";
}

HotUpdateTerminal::HotUpdateTerminal(std::FILE* out) : out_(out), inPlace_(::isatty(::fileno(out)) == 1) {}

void HotUpdateTerminal::lateUpdate() {
    auto* hot = gameObject()->getComponent<CHotUpdate>();
    if (!hot) return;
    const HotUpdateView& view = hot->view();
    // Nothing is formatted in a frame that changed nothing.
    if (seenAny_ && view.sliderValue == seen_.sliderValue && view.sliderMin == seen_.sliderMin &&
        view.sliderMax == seen_.sliderMax && view.progressBarVisible == seen_.progressBarVisible &&
        view.popVisible == seen_.popVisible && view.progressText == seen_.progressText)
        return;
    seen_ = view;
    seenAny_ = true;
    const std::string line = terminalProgressLine(hot->view());
    // A terminal redraws one line in place; a log file gets a line only when the bar moves by a
    // cell or the phase changes.
    const std::string key = inPlace_ ? line : line.substr(0, line.find('('));
    if (key != shownLine_) {
        shownLine_ = key;
        if (inPlace_) {
            std::fprintf(out_, "\r\033[K%s", line.c_str());
            lineOpen_ = true;
        } else {
            std::fprintf(out_, "%s\n", line.c_str());
        }
    }
    const std::string prompt = terminalPromptLine(hot->view());
    if (prompt != shownPrompt_) {
        shownPrompt_ = prompt;
        if (!prompt.empty()) {
            if (lineOpen_) std::fputc('\n', out_);
            lineOpen_ = false;
            std::fprintf(out_, "%s\n", prompt.c_str());
        }
    }
    std::fflush(out_);
}

void HotUpdateTerminal::onDisable() {
    // The screen is switched off in the frame that shows its last state: show that too.
    lateUpdate();
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
    std::fflush(out_);
}

}  // namespace quillmoor
