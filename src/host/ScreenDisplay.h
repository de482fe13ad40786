#pragma once
// Where the program's scene and UI are shown: the cameras' view of the scene with the UI system's
// canvases over it, drawn every frame into a window (whose mouse and keyboard feed the UI) or,
// headless, nowhere. With a screenshot file the last
// frame is also drawn into an image and written when the run ends; headless, that is the only
// frame drawn, and only then is an off-screen GL context made. Make it right after the engine,
// before any screen, and keep it until the frame loop has ended.
#include "engine/input/WindowEvents.h"
#include "engine/render/GlWindow.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/UiSystem.h"

#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace quillmoor {

class ScreenDisplay {
public:
    static constexpr int kWidth = 800, kHeight = 600;

    // headless: no window even when a display is there. screenshot: PNG path, or empty.
    // width x height: the window's size, or the screen's when headless.
    ScreenDisplay(engine::Engine& engine, bool headless, std::string screenshot, int width = kWidth,
                  int height = kHeight);
    ~ScreenDisplay();
    ScreenDisplay(const ScreenDisplay&) = delete;
    ScreenDisplay& operator=(const ScreenDisplay&) = delete;

    // False when a GL context was needed (a window's, or one for the screenshot) and could not be
    // made; the reason was logged and the run must not go on.
    bool ready() const { return ready_; }
    bool hasWindow() const { return window_ != nullptr; }
    // Draws the last frame into the screenshot file (when one was asked for); false after a
    // logged failure.
    bool writeScreenshot();

private:
    void pumpWindow();

    engine::Engine& engine_;
    engine::UiSystem ui_;
    std::string screenshot_;
    bool ready_ = true;
    std::unique_ptr<engine::GlWindow> window_;
    std::unique_ptr<engine::CanvasBatcher> batcher_;
    std::unique_ptr<engine::WindowEvents> events_;
    engine::WindowEvents::Sink input_;
    std::unique_ptr<engine::OffscreenDrawer> offscreen_;
    int pumpHandler_ = 0, presentHandler_ = 0;
};

}  // namespace quillmoor
