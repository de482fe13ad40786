#pragma once
// Where the program's UI is shown: a UI system on the engine, drawn every frame into a window
// (whose mouse and keyboard feed the UI) or, headless, nowhere; with a screenshot file, every
// frame is also drawn by the PNG drawer, and the last one is written when the run ends. Make it
// right after the engine, before any screen, and keep it until the frame loop has ended.
#include "engine/input/WindowEvents.h"
#include "engine/render/ImageDrawer.h"
#include "engine/render/WindowDrawer.h"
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
    ScreenDisplay(engine::Engine& engine, bool headless, std::string screenshot);
    ~ScreenDisplay();
    ScreenDisplay(const ScreenDisplay&) = delete;
    ScreenDisplay& operator=(const ScreenDisplay&) = delete;

    bool hasWindow() const { return window_ != nullptr; }
    // Writes the last frame to the screenshot file (when one was asked for); false after a
    // logged failure.
    bool writeScreenshot() const;

private:
    void pumpWindow();

    engine::Engine& engine_;
    engine::UiSystem ui_;
    std::string screenshot_;
    std::unique_ptr<engine::WindowDrawer> window_;
    std::unique_ptr<engine::CanvasBatcher> windowBatcher_;
    std::unique_ptr<engine::WindowEvents> events_;
    engine::WindowEvents::Sink input_;
    std::unique_ptr<engine::ImageDrawer> image_;
    std::unique_ptr<engine::CanvasBatcher> imageBatcher_;
    int pumpHandler_ = 0, presentHandler_ = 0;
};

}  // namespace quillmoor
