#pragma once
// Turns the meshes of the root canvases into one draw list, in drawing order: each graphic's
// mesh moved to screen space, its colour multiplied by its tint and the alpha of the canvas
// groups above it, and runs of the same texture and clip merged into one command. Attached to
// a drawer, it does this at every frame's Draw stage; the UI's screen size follows the drawer.
#include "engine/render/DrawList.h"
#include "engine/render/Drawer.h"

namespace engine {

class UiSystem;

class CanvasBatcher {
public:
    explicit CanvasBatcher(UiSystem& ui);
    ~CanvasBatcher();
    CanvasBatcher(const CanvasBatcher&) = delete;
    CanvasBatcher& operator=(const CanvasBatcher&) = delete;

    // The meshes as of the last UI rebuild; `list` is cleared first and its storage reused.
    void build(DrawList& list) const;

    void attach(Drawer& drawer);
    void detach();
    // The list drawn by the last attached frame.
    const DrawList& lastFrame() const { return frame_; }

private:
    UiSystem& ui_;
    Drawer* drawer_ = nullptr;
    int handler_ = 0;
    DrawList frame_;
};

}  // namespace engine
