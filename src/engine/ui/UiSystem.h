#pragma once
// The UI of one engine: the screen size, the enabled canvases, and the frame work plugged into
// the engine's stages: the event system at Input, and at UiRebuild the canvas scalers, layout and
// the meshes of dirty graphics, with the phases of the canvas update registry around them.
// Canvases register with the current UI system when enabled, so make the UI system before the
// screens, and let it go before its engine. One per engine; the most recent one is current().
#include "engine/base/Math.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

namespace engine {

class Camera;
class Canvas;
class Engine;

class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem* current();

    Engine& engine() { return engine_; }
    Vector2 screenSize() const { return screenSize_; }
    void setScreenSize(Vector2 size) { screenSize_ = {std::max(size.x, 1.0f), std::max(size.y, 1.0f)}; }

    InputState& input() { return events_.input(); }
    EventSystem& events() { return events_; }
    CanvasUpdateRegistry& canvasUpdates() { return canvasUpdates_; }

    // Root canvases in drawing order (ascending sorting order, then order of enabling), as of
    // the last rebuild.
    const std::vector<Canvas*>& rootCanvases() const { return roots_; }

    // The UiRebuild stage: scalers, screen fit, layout, collection and mesh rebuilds, each
    // canvas doing only what its changes ask for.
    void rebuild();
    // Refreshes rootCanvases() and the canvases' entries without rebuilding meshes (the event
    // system does this before it hit-tests, so it never sees objects of an earlier frame).
    void collect();

    // The size in pixels of the camera's viewport, which a canvas in its space covers.
    Vector2 cameraPixels(const Camera& camera) const;

    void addCanvas(Canvas* canvas);
    void removeCanvas(Canvas* canvas);

private:
    void sortRoots();
    // Runs the canvas's layout controllers; false when it has none.
    bool layout(Canvas& canvas);
    Engine& engine_;
    UiSystem* previous_;
    Vector2 screenSize_{800, 600};
    std::vector<Canvas*> canvases_;  // every enabled canvas, in order of enabling
    std::vector<Canvas*> roots_;
    CanvasUpdateRegistry canvasUpdates_;
    EventSystem events_;
    int inputHandler_ = 0, rebuildHandler_ = 0;
};

}  // namespace engine
