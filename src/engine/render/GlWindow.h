#pragma once
// An SDL2 window with an OpenGL 3.3 core context, whose frames the GL renderer draws. Its
// events are engine/input's WindowEvents.
#include "engine/render/Drawer.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/GlRenderer.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

struct SdlLibrary;

class GlWindow : public Drawer {
public:
    enum class Failure {
        NoVideo,    // no SDL2 to load, no display, or no window: the caller may run without one
        NoContext,  // a window, but no OpenGL 3.3 core context in it
    };
    // Null, with the reason in `error` and its kind in `failure`, when no window can be shown.
    static std::unique_ptr<GlWindow> open(const std::string& title, int width, int height, std::string& error,
                                          Failure& failure);
    ~GlWindow() override;
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    // Draws into the back buffer at the window's current drawable size.
    void draw(const DrawList& list) override;
    // Shows the last drawn frame; separate so that nothing is shown before a frame is complete.
    // A changed QualitySettings vSyncCount and a changed Screen fullScreen take effect here.
    void present();
    // Draws `list` again off-screen at the window's size and reads it (rows top first, RGBA),
    // leaving what the window shows as it is; false after a logged failure.
    bool capture(const DrawList& list, std::vector<uint8_t>& pixels);

    // Reads the drawable size again (it changes when the window is resized).
    void updateSize();
    // Whether the display may dim and sleep while the window is shown.
    void setScreenSaverAllowed(bool allowed);
    // The window library, loaded when the window was opened.
    const SdlLibrary& sdl() const { return *sdl_; }
    // The context's version and renderer.
    const std::string& description() const { return description_; }

private:
    explicit GlWindow(const SdlLibrary& sdl);
    void applySwapInterval();
    void applyFullScreen();

    const SdlLibrary* sdl_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    GlFunctions gl_;
    std::unique_ptr<GlRenderer> renderer_;
    int width_ = 0, height_ = 0;
    int swapInterval_ = -1;  // the interval last given to the context; none yet
    bool fullScreen_ = false;  // what the window was last set to
    std::string description_;
};

}  // namespace engine
