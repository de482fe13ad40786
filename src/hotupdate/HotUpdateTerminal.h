#pragma once
// The hot-update screen on a terminal, for headless runs: the progress as a text bar and the pop
// panel's prompt as a line of text. It reads the CHotUpdate of its object after every frame and
// writes only when what it shows has changed.
#include "hotupdate/HotUpdateView.h"

#include "engine/scene/Component.h"

#include <cstdio>
#include <string>

namespace quillmoor {

// "[########------------] Decompression(4/10)": the slider's share in `width` cells and the text.
std::string terminalProgressLine(const HotUpdateView& view, int width = 20);
// The prompt of an open pop panel with what its button does, or "" when none is open.
std::string terminalPromptLine(const HotUpdateView& view);

class HotUpdateTerminal final : public engine::Component {
    QM_COMPONENT(HotUpdateTerminal)
public:
    // out: where to write (stderr by default); a terminal gets one line redrawn in place.
    explicit HotUpdateTerminal(std::FILE* out = stderr);

protected:
    void lateUpdate() override;
    void onDisable() override;
    unsigned frameHooks() const override { return HookLateUpdate; }

private:
    std::FILE* out_;
    bool inPlace_;
    HotUpdateView seen_;
    bool seenAny_ = false;
    std::string shownLine_, shownPrompt_;
    bool lineOpen_ = false;
};

}  // namespace quillmoor
