#include "host/ScreenDisplay.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/WindowInput.h"

namespace quillmoor {

ScreenDisplay::ScreenDisplay(engine::Engine& engine, bool headless, std::string screenshot)
    : engine_(engine), ui_(engine), screenshot_(std::move(screenshot)) {
    ui_.setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    if (!headless) window_ = engine::WindowDrawer::open("quillmoor", kWidth, kHeight);
    if (window_) {
        input_ = engine::windowInputFor(ui_);
        windowBatcher_ = std::make_unique<engine::CanvasBatcher>(ui_);
        windowBatcher_->attach(*window_);
        pumpHandler_ = engine_.addStageHandler(engine::Stage::Input, [this] {
            if (!window_->pumpEvents(input_)) engine_.requestQuit();
        });
        // After the batcher's draw handler, which was added first.
        presentHandler_ = engine_.addStageHandler(engine::Stage::Draw, [this] { window_->present(); });
    } else if (!headless) {
        engine::log::info("no window: running headless");
    }
    if (!screenshot_.empty()) {
        int width = window_ ? window_->width() : kWidth;
        int height = window_ ? window_->height() : kHeight;
        image_ = std::make_unique<engine::ImageDrawer>(width, height);
        imageBatcher_ = std::make_unique<engine::CanvasBatcher>(ui_);
        imageBatcher_->attach(*image_);
    }
}

ScreenDisplay::~ScreenDisplay() {
    if (pumpHandler_) engine_.removeStageHandler(pumpHandler_);
    if (presentHandler_) engine_.removeStageHandler(presentHandler_);
    if (imageBatcher_) imageBatcher_->detach();
    if (windowBatcher_) windowBatcher_->detach();
}

bool ScreenDisplay::writeScreenshot() const {
    if (!image_) return true;
    if (!image_->writePng(screenshot_)) return false;
    engine::log::info("screenshot written to {}", screenshot_);
    return true;
}

}  // namespace quillmoor
