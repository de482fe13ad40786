#pragma once
// Draws frames in an SDL2 window with SDL_RenderGeometry (the accelerated renderer when there is
// one, else SDL's software renderer). Textures are uploaded the first time they are drawn and
// again when their version changes. The window's events are engine/input's WindowEvents.
#include "engine/render/Drawer.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

struct SdlLibrary;

class WindowDrawer : public Drawer {
public:
    // Null, with an error line, when no window can be opened (no display, or no SDL2 to load).
    static std::unique_ptr<WindowDrawer> open(const std::string& title, int width, int height);
    ~WindowDrawer() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void draw(const DrawList& list) override;
    // Presents the last drawn frame; separate so a frame may be read back before it is shown.
    void present();
    // Reads the drawn frame (rows top first, RGBA); false when the renderer cannot.
    bool readPixels(std::vector<uint8_t>& out) const;

    // Reads the drawable size again (it changes when the window is resized).
    void updateSize();
    // Whether the display may dim and sleep while the window is shown.
    void setScreenSaverAllowed(bool allowed);
    // The window library, loaded when the window was opened.
    const SdlLibrary& sdl() const { return *sdl_; }

private:
    explicit WindowDrawer(const SdlLibrary& sdl);
    SDL_Texture* textureFor(const std::shared_ptr<Texture2D>& texture);

    struct Uploaded {
        std::weak_ptr<Texture2D> source;
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
    };
    const SdlLibrary* sdl_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int width_ = 0, height_ = 0;
    std::unordered_map<const Texture2D*, Uploaded> textures_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<uint8_t> flipped_;
};

}  // namespace engine
