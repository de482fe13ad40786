#pragma once
// Draws frames with the GL renderer into an image in memory, in an off-screen OpenGL 3.3 core
// context that needs no display: EGL's surfaceless platform, on the software rasteriser where
// there is no GPU (CI, tests, headless screenshots). Every draw is read back, so tests read its
// pixels and screenshots are written from it as PNG.
#include "engine/render/Drawer.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/GlRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct EglLibrary;

class OffscreenDrawer : public Drawer {
public:
    // Null, with the reason in `error`, when no context can be made (no EGL, no driver, no GL 3.3).
    static std::unique_ptr<OffscreenDrawer> create(int width, int height, std::string& error);
    ~OffscreenDrawer() override;
    OffscreenDrawer(const OffscreenDrawer&) = delete;
    OffscreenDrawer& operator=(const OffscreenDrawer&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void resize(int width, int height);
    void draw(const DrawList& list) override;

    // Pixel (x, y) of the last drawn frame, y = 0 at the bottom as the UI counts; transparent
    // outside the image.
    Color32 pixel(int x, int y) const;
    // The last drawn frame, rows top first, 4 bytes a pixel.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    bool writePng(const std::string& path) const;

    // The renderer, with the drawer's context made current for it.
    GlRenderer& renderer() {
        makeCurrent();
        return *renderer_;
    }

    // "4.5 (Core Profile) Mesa ... on llvmpipe ...": the context's version and renderer.
    const std::string& description() const { return description_; }

private:
    OffscreenDrawer(const EglLibrary& egl, int width, int height);
    bool makeCurrent() const;

    const EglLibrary& egl_;
    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    GlFunctions gl_;
    std::unique_ptr<GlRenderer> renderer_;
    int width_, height_;
    std::vector<uint8_t> pixels_;
    std::string description_;
};

}  // namespace engine
