#include "engine/ui/UiSystem.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiTypes.h"

#include <algorithm>

namespace engine {
namespace {
UiSystem* currentUi = nullptr;
}

UiSystem* UiSystem::current() { return currentUi; }

Vector2 UiSystem::cameraPixels(const Camera& camera) const {
    // A camera of the screen sees this UI's screen, which may be ahead of the renderer's last size.
    const Vector2 target = camera.targetTexture() ? camera.targetSize() : screenSize_;
    const Rect r = camera.rect();
    const float x0 = std::clamp(r.xMin(), 0.0f, 1.0f), x1 = std::clamp(r.xMax(), 0.0f, 1.0f);
    const float y0 = std::clamp(r.yMin(), 0.0f, 1.0f), y1 = std::clamp(r.yMax(), 0.0f, 1.0f);
    return {std::max((x1 - x0) * target.x, 1.0f), std::max((y1 - y0) * target.y, 1.0f)};
}

UiSystem::UiSystem(Engine& engine) : engine_(engine), previous_(currentUi), events_(*this) {
    registerUiTypes();
    registerRenderAssetLoaders();
    currentUi = this;
    inputHandler_ = engine.addStageHandler(Stage::Input, StagePosition::DispatchInput, [this] { events_.process(); });
    rebuildHandler_ = engine.addStageHandler(Stage::UiRebuild, StagePosition::Main, [this] { rebuild(); });
}

UiSystem::~UiSystem() {
    engine_.removeStageHandler(inputHandler_);
    engine_.removeStageHandler(rebuildHandler_);
    if (currentUi == this) currentUi = previous_;
}

void UiSystem::addCanvas(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::removeCanvas(Canvas* canvas) {
    std::erase(canvases_, canvas);
    std::erase(roots_, canvas);
    canvas->drawnAsRoot_ = false;
}

void UiSystem::sortRoots() {
    roots_.clear();
    for (Canvas* c : canvases_) {
        const bool root = c->isActiveAndEnabled() && c->isRootCanvas();
        // A canvas that was nested kept no entries of its own: it walks anew.
        if (root && !c->drawnAsRoot_) c->walkNeeded_ = true;
        c->drawnAsRoot_ = root;
        if (root) roots_.push_back(c);
    }
    // Insertion sort: stable, in place, and the list is short and nearly always sorted.
    for (size_t i = 1; i < roots_.size(); ++i)
        for (size_t j = i; j > 0 && roots_[j - 1]->sortingOrder() > roots_[j]->sortingOrder(); --j)
            std::swap(roots_[j - 1], roots_[j]);
}

void UiSystem::collect() {
    sortRoots();
    for (Canvas* c : roots_) c->collect();
}

bool UiSystem::layout(Canvas& canvas) {
    const auto& controllers = canvas.layoutControllers();
    if (controllers.empty()) return false;
    // Sizes first, children before parents (the reverse of hierarchy order), so a parent
    // measures children that have their size; then arrangements, parents before children.
    for (auto it = controllers.rbegin(); it != controllers.rend(); ++it)
        if ((*it)->layoutPhase() == LayoutController::Phase::Size) (*it)->applyLayout();
    for (LayoutController* c : controllers)
        if (c->layoutPhase() == LayoutController::Phase::Arrange) c->applyLayout();
    return true;
}

void UiSystem::rebuild() {
    canvasUpdates_.runLayoutPhases();
    sortRoots();
    for (Canvas* canvas : roots_) {
        // A canvas in the world keeps the placement and size its own transform gives it.
        if (canvas->renderMode() != Canvas::RenderMode::WorldSpace) {
            Camera* camera = canvas->drawingCamera();
            const Vector2 size = camera ? cameraPixels(*camera) : screenSize_;
            if (auto* scaler = canvas->gameObject()->getComponent<CanvasScaler>(); scaler && scaler->enabled())
                scaler->apply(size);
            if (camera)
                canvas->fitToCamera(*camera, size);
            else
                canvas->fitToScreen(size);
        }
        canvas->collect();
        // Layout moves rectangles: collect again to draw and hit-test where things now are.
        if (layout(*canvas)) canvas->collect();
    }
    canvasUpdates_.finishLayout();
    // What the later phases changed is collected before the meshes are built.
    const bool phasesRan = canvasUpdates_.runGraphicPhases();
    for (Canvas* canvas : roots_) {
        if (phasesRan) canvas->collect();
        canvas->updateMeshes();
    }
}

}  // namespace engine
