#include "host/ScreenDisplay.h"

#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/PngWriter.h"
#include "engine/scene/Engine.h"
#include "engine/ui/WindowInput.h"

namespace quillmoor {

ScreenDisplay::ScreenDisplay(engine::Engine& engine, bool headless, std::string screenshot, int width,
                             int height)
    : engine_(engine), ui_(engine), screenshot_(std::move(screenshot)) {
    ui_.setScreenSize({static_cast<float>(width), static_cast<float>(height)});
    // Cameras map screen points by it from the start; each drawn frame sets it to what it drew.
    engine::Camera::setScreenSize({static_cast<float>(width), static_cast<float>(height)});
    batcher_ = std::make_unique<engine::CanvasBatcher>(ui_);
    if (!headless) {
        std::string error;
        auto failure = engine::GlWindow::Failure::NoVideo;
        window_ = engine::GlWindow::open("quillmoor", width, height, error, failure);
        if (!window_ && failure == engine::GlWindow::Failure::NoContext) {
            engine::log::error("cannot draw the window: {}", error);
            ready_ = false;
            return;
        }
        if (!window_) engine::log::info("no window ({}): running headless", error);
    }
    engine::Application::instance().setHeadless(window_ == nullptr);
    if (window_) {
        engine::log::info("OpenGL context in the window: {}", window_->description());
        events_ = std::make_unique<engine::WindowEvents>(window_->sdl(), [this] {
            window_->updateSize();
            return engine::WindowEvents::ScreenSize{window_->width(), window_->height()};
        });
        input_ = engine::windowInputFor(ui_);
        input_.focusChanged = [](bool focused) { engine::Application::instance().setFocused(focused); };
        batcher_->attach(*window_);
        pumpHandler_ = engine_.addStageHandler(engine::Stage::Input, engine::StagePosition::PumpInput,
                                               [this] { pumpWindow(); });
        presentHandler_ = engine_.addStageHandler(engine::Stage::Draw, engine::StagePosition::PresentFrame,
                                                  [this] { window_->present(); });
    } else if (!screenshot_.empty()) {
        // Made now, not at the end, so that a machine without one fails before the run.
        std::string error;
        offscreen_ = engine::OffscreenDrawer::create(width, height, error);
        if (!offscreen_) {
            engine::log::error("cannot draw the screenshot: {}", error);
            ready_ = false;
            return;
        }
        engine::log::info("off-screen OpenGL context for the screenshot: {}", offscreen_->description());
    }
}

ScreenDisplay::~ScreenDisplay() {
    if (pumpHandler_) engine_.removeStageHandler(pumpHandler_);
    if (presentHandler_) engine_.removeStageHandler(presentHandler_);
    batcher_->detach();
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

bool ScreenDisplay::writeScreenshot() {
    if (screenshot_.empty() || !ready_) return true;
    bool written = false;
    if (window_) {
        std::vector<uint8_t> pixels;
        written = window_->capture(batcher_->lastFrame(), pixels) &&
                  engine::writePngFile(screenshot_, window_->width(), window_->height(), pixels);
    } else {
        // The meshes as the last frame's UI rebuild left them: the frame a window would have shown.
        engine::DrawList frame;
        batcher_->build(frame);
        offscreen_->draw(frame);
        written = offscreen_->writePng(screenshot_);
    }
    if (written) engine::log::info("screenshot written to {}", screenshot_);
    return written;
}

}  // namespace quillmoor
