// The canvas update phases for scripts: the phase numbers, and script functions queued for the
// next UI rebuild's layout or graphic phases.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/bindings/UiBindings.h"

#include <functional>
#include <stdexcept>

namespace engine {
namespace {

CanvasUpdateRegistry& registry() {
    CanvasUpdateRegistry* r = CanvasUpdateRegistry::current();
    if (!r) throw std::runtime_error("there is no UI");
    return *r;
}

// The rebuild function of a script's element: called with each phase's number.
using Rebuild = std::function<void(int)>;

Rebuild required(Rebuild f) {
    if (!f) throw std::invalid_argument("a function is required");
    return f;
}

}  // namespace

void registerUiCanvasUpdates(LuaState& lua) {
    struct CanvasUpdateNames {};
    ClassBinder<CanvasUpdateNames>(lua, "CanvasUpdate", "Engine.UI")
        .constant("Prelayout", static_cast<int>(CanvasUpdate::Prelayout))
        .constant("Layout", static_cast<int>(CanvasUpdate::Layout))
        .constant("PostLayout", static_cast<int>(CanvasUpdate::PostLayout))
        .constant("PreRender", static_cast<int>(CanvasUpdate::PreRender))
        .constant("LatePreRender", static_cast<int>(CanvasUpdate::LatePreRender))
        .constant("MaxUpdateValue", static_cast<int>(CanvasUpdate::LatePreRender) + 1);

    struct CanvasUpdateRegistryFunctions {};
    ClassBinder<CanvasUpdateRegistryFunctions>(lua, "CanvasUpdateRegistry", "Engine.UI")
        // (transform, function(phase)): false when that transform is already queued, or while
        // the layout phases run.
        .staticFunction(
            "registerForLayoutRebuild",
            [](Transform& t, Rebuild f) { return registry().registerForLayoutRebuild(t, required(std::move(f))); },
            {"transform", "rebuild"})
        .staticFunction(
            "registerForGraphicRebuild",
            [](Transform& t, Rebuild f) { return registry().registerForGraphicRebuild(t, required(std::move(f))); },
            {"transform", "rebuild"})
        .staticFunction("isRebuildingLayout", [] { return registry().isRebuildingLayout(); })
        .staticFunction("isRebuildingGraphics", [] { return registry().isRebuildingGraphics(); });
}

}  // namespace engine
