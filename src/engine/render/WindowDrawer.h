#pragma once
// Draws frames in an SDL2 window with SDL_RenderGeometry (the accelerated renderer when there is
// one, else SDL's software renderer) and reports the window's mouse, wheel, keyboard and text
// input. Textures are uploaded the first time they are drawn and again when their version changes.
#include "engine/render/Drawer.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
union SDL_Event;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class WindowDrawer : public Drawer {
public:
    enum class Key { Backspace, Delete, Return, Escape, Left, Right, Home, End, Tab };
    // What the window saw, for whoever feeds the UI's input (positions with y = 0 at the bottom).
    struct InputSink {
        std::function<void(float x, float y)> moved, pressed, released;
        std::function<void()> left;
        std::function<void(float dx, float dy)> scrolled;
        std::function<void(const char* utf8)> typed;
        std::function<void(Key)> key;
        std::function<void(int width, int height)> resized;
        std::function<void(bool focused)> focusChanged;
    };

    // Null, with an error line, when no window can be opened (no display).
    static std::unique_ptr<WindowDrawer> open(const std::string& title, int width, int height);
    ~WindowDrawer() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void draw(const DrawList& list) override;
    // Presents the last drawn frame; separate so a frame may be read back before it is shown.
    void present();
    // Reads the drawn frame (rows top first, RGBA); false when the renderer cannot.
    bool readPixels(std::vector<uint8_t>& out) const;

    // Handles the window's pending events; false once the window was asked to close.
    bool pumpEvents(const InputSink& sink);
    // Waits up to `milliseconds` for an event, then handles what is pending like pumpEvents.
    bool waitEvents(int milliseconds, const InputSink& sink);
    // Whether the display may dim and sleep while the window is shown.
    void setScreenSaverAllowed(bool allowed);

private:
    WindowDrawer() = default;
    SDL_Texture* textureFor(const std::shared_ptr<Texture2D>& texture);
    // One event to the sink; false for a request to close.
    bool handleEvent(const SDL_Event& e, const InputSink& sink);

    struct Uploaded {
        std::weak_ptr<Texture2D> source;
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
    };
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0, height_ = 0;
    std::unordered_map<const Texture2D*, Uploaded> textures_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<uint8_t> flipped_;
};

}  // namespace engine
