#include "host/ScreenDisplay.h"

#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/WindowInput.h"

namespace quillmoor {

ScreenDisplay::ScreenDisplay(engine::Engine& engine, bool headless, std::string screenshot)
    : engine_(engine), ui_(engine), screenshot_(std::move(screenshot)) {
    ui_.setScreenSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
    if (!headless) window_ = engine::WindowDrawer::open("quillmoor", kWidth, kHeight);
    engine::Application::instance().setHeadless(window_ == nullptr);
    if (window_) {
        events_ = std::make_unique<engine::WindowEvents>(window_->sdl(), [this] {
            window_->updateSize();
            return engine::WindowEvents::ScreenSize{window_->width(), window_->height()};
        });
        input_ = engine::windowInputFor(ui_);
        input_.focusChanged = [](bool focused) { engine::Application::instance().setFocused(focused); };
        windowBatcher_ = std::make_unique<engine::CanvasBatcher>(ui_);
        windowBatcher_->attach(*window_);
        pumpHandler_ = engine_.addStageHandler(engine::Stage::Input, engine::StagePosition::PumpInput,
                                               [this] { pumpWindow(); });
        presentHandler_ = engine_.addStageHandler(engine::Stage::Draw, engine::StagePosition::PresentFrame,
                                                  [this] { window_->present(); });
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

void ScreenDisplay::pumpWindow() {
    // The run settings, honoured as far as a desktop window can: the display stays awake when
    // the game asks it never to sleep, and without "run in background" the frames wait while the
    // window is not focused (the next frame's step is then capped by the engine's longest step).
    auto& app = engine::Application::instance();
    window_->setScreenSaverAllowed(app.sleepTimeout() != engine::Application::kNeverSleep);
    bool open = events_->pump(input_);
    while (open && !app.isFocused() && !app.runInBackground()) open = events_->wait(100, input_);
    if (!open) engine_.requestQuit();
}

bool ScreenDisplay::writeScreenshot() const {
    if (!image_) return true;
    if (!image_->writePng(screenshot_)) return false;
    engine::log::info("screenshot written to {}", screenshot_);
    return true;
}

}  // namespace quillmoor
