#pragma once
// Turns the meshes of the root canvases into one draw list, in drawing order: each graphic's
// mesh moved to screen space, its colour multiplied by its tint and the alpha of the canvas
// groups above it, and runs of the same texture, material and clip merged into one command.
// Attached to a drawer, it does this at every frame's Draw stage; the UI's screen size follows
// the drawer.
//
// Each root canvas keeps its own batch. A canvas that walked its whole hierarchy again is
// batched anew; one whose graphics only moved or changed their meshes, colours, tints or alpha
// has just those entries written over in place when their sizes, textures and clips stay; an
// unchanged canvas costs nothing.
// The draw list is put together again only when a batch changed its size or canvases came,
// went, changed order or moved into or out of the scene; otherwise the changed vertices are
// copied into it where they lie. Canvases drawn inside the scene come after those over the
// screen, in world space, unclipped, each listed among the list's placed canvases.
#include "engine/render/DrawList.h"
#include "engine/render/Drawer.h"

#include <cstdint>
#include <vector>

namespace engine {

class Canvas;
class UiSystem;

class CanvasBatcher {
public:
    explicit CanvasBatcher(UiSystem& ui);
    ~CanvasBatcher();
    CanvasBatcher(const CanvasBatcher&) = delete;
    CanvasBatcher& operator=(const CanvasBatcher&) = delete;

    // The meshes as of the last UI rebuild, copied into `list` (its storage reused).
    void build(DrawList& list);

    void attach(Drawer& drawer);
    void detach();
    // The list drawn by the last attached frame (or made by the last build()).
    const DrawList& lastFrame() const { return frame_; }

private:
    // Where one entry of the canvas lies in its batch (nothing when it draws nothing).
    struct Span {
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        const Texture2D* texture = nullptr;  // kept alive by the batch's commands
        const Material* material = nullptr;   // likewise
        bool clipped = false;
        Rect clip;  // commands are cut where the clip changes
    };
    struct Batch {
        const Canvas* canvas = nullptr;  // compared with the live root canvases, never read
        uint64_t layoutStamp = 0, contentStamp = 0;
        DrawList list;            // indices count from the batch's first vertex
        std::vector<Span> spans;  // one per entry of the canvas
        // Where the batch lies in the frame's list, and what changed since it was put there.
        uint32_t vertexBase = 0, indexBase = 0;
        uint32_t dirtyVertexFrom = 0, dirtyVertexTo = 0, dirtyIndexFrom = 0, dirtyIndexTo = 0;
        bool inScene = false;      // the canvas is drawn inside the scene, after those over the screen
        uint32_t placedIndex = 0;  // in the frame's placed canvases, when in the scene
    };
    // Brings frame_ up to date with the root canvases.
    void update();
    void batch(const Canvas& canvas, Batch& b);
    // Writes the changed entries over their old places; false when one no longer fits there.
    bool patch(const Canvas& canvas, Batch& b);
    bool texturesChanged(const Canvas& canvas, const Batch& b) const;
    void assemble();
    void copyChanges(Batch& b);

    UiSystem& ui_;
    Drawer* drawer_ = nullptr;
    int handler_ = 0;
    std::vector<Batch> batches_;  // in the order of the root canvases at the last update
    DrawList frame_;
};

}  // namespace engine
