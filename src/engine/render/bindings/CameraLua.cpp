// Cameras for scripts: every setting and conversion, the main and enabled cameras, rays, and the
// camera callbacks (a script function called with each camera before it culls, before it draws
// and after it has drawn).
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/render/bindings/ScriptEnums.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

// An empty type that serves as the template argument of bindEnumeration below; nothing here
// creates one.
struct ClearFlagsNames {};

// The camera callbacks a state's scripts added: removed with the state, so that no callback of a
// closed state stays listed, and only these may be removed by scripts.
class ScriptCameraCallbacks final : public detail::BindingBase {
public:
    // Ids that scripts have already removed are no longer in the list, so this touches just the
    // callbacks still registered.
    ~ScriptCameraCallbacks() override {
        for (int id : ids_) Camera::removeCallback(id);
    }
    int add(Camera::Moment moment, std::function<void(Camera*)> function) {
        // Camera passes a reference while the script function takes a pointer, hence the wrapper.
        // The function is moved into it and so lives as long as Camera keeps the callback.
        const int id = Camera::addCallback(moment, [function = std::move(function)](Camera& camera) { function(&camera); });
        ids_.push_back(id);
        return id;
    }
    bool remove(int id) {
        // An id that is not in this list, such as one added by engine code or by another Lua
        // state, is refused before Camera hears of it.
        auto it = std::find(ids_.begin(), ids_.end(), id);
        if (it == ids_.end()) return false;
        // Taking the id off the list keeps the destructor from removing it a second time.
        ids_.erase(it);
        Camera::removeCallback(id);
        return true;
    }

private:
    // Ids from Camera::addCallback that are still registered, in the order they were added.
    std::vector<int> ids_;
};

}  // namespace

void registerCameras(LuaState& lua) {
    bindEnumeration<ClearFlagsNames>(lua, "CameraClearFlags",
                                     {{"Skybox", static_cast<int>(CameraClearFlags::Skybox)},
                                      {"SolidColor", static_cast<int>(CameraClearFlags::SolidColor)},
                                      {"Depth", static_cast<int>(CameraClearFlags::Depth)},
                                      {"Nothing", static_cast<int>(CameraClearFlags::Nothing)}});

    // The constructor and the direction setter both normalise, so a script cannot store a
    // direction of another length: (0, 3, 4) has length 5 and is kept as (0, 0.6, 0.8). The origin
    // is taken as given.
    ClassBinder<Ray>(lua, "Ray", "Engine")
        .constructor([](Vector3 origin, Vector3 direction) {
            // A zero vector has no direction, and normalising it could not give a unit vector. The
            // setter below makes the same test and leaves the old direction in place when it
            // throws.
            if (direction.sqrMagnitude() == 0) throw std::invalid_argument("a direction is required");
            return Ray{origin, direction.normalized()};
        }, {"origin", "direction"})
        .property("origin", &Ray::origin, &Ray::origin)
        .property("direction", &Ray::direction,
                  [](Ray& r, Vector3 d) {
                      if (d.sqrMagnitude() == 0) throw std::invalid_argument("a direction is required");
                      r.direction = d.normalized();
                  })
        .function("getPoint", &Ray::getPoint, {"distance"});

    // The state's class registry owns the list, and the two callback functions below capture it by
    // reference, so it has to outlive them. Each call of registerCameras makes its own list, which
    // is what keeps one state's ids apart from another's.
    auto& callbacks = lua.classes().own(std::make_unique<ScriptCameraCallbacks>());
    // The callback moments are given to scripts as plain integers, and addCallback turns the same
    // integers back into Camera::Moment. Properties with a getter alone, such as targetSize,
    // pixelRect and aspect, are read-only.
    ClassBinder<Camera>(lua, "Camera", "Engine")
        .base<Component>()
        .constant("PreCull", static_cast<int>(Camera::Moment::PreCull))
        .constant("PreRender", static_cast<int>(Camera::Moment::PreRender))
        .constant("PostRender", static_cast<int>(Camera::Moment::PostRender))
        .property("clearFlags", &Camera::clearFlags,
                  [](Camera& c, int flags) {
                      // Scripts pass a plain integer, so it goes through enumFromScript with the
                      // first and last enumerators as limits. An enumerator added outside Skybox
                      // to Nothing would need these limits changed, as well as an entry in the
                      // CameraClearFlags table above.
                      c.setClearFlags(enumFromScript(flags, CameraClearFlags::Skybox, CameraClearFlags::Nothing,
                                                     "camera clear flags"));
                  })
        .property("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
        .property("orthographic", &Camera::orthographic, &Camera::setOrthographic)
        .property("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .property("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .property("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .property("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .property("cullingMask", &Camera::cullingMask, &Camera::setCullingMask)
        .property("depth", &Camera::depth, &Camera::setDepth)
        .property("rect", &Camera::rect, &Camera::setRect)
        .property("targetTexture", [](Camera& c) { return ScriptOwned<RenderTexture>{c.targetTexture()}; },
                  [](Camera& c, const std::shared_ptr<RenderTexture>& t) { c.setTargetTexture(t); })
        .property("targetSize", &Camera::targetSize)
        .property("pixelRect", &Camera::pixelRect)
        .property("aspect", &Camera::aspect)
        .function("worldToScreenPoint", &Camera::worldToScreenPoint, {"position"})
        .function("screenToWorldPoint", &Camera::screenToWorldPoint, {"position"})
        .function("worldToViewportPoint", &Camera::worldToViewportPoint, {"position"})
        .function("viewportToWorldPoint", &Camera::viewportToWorldPoint, {"position"})
        .function("screenPointToRay", &Camera::screenPointToRay, {"position"})
        .function("viewportPointToRay", &Camera::viewportPointToRay, {"position"})
        .staticProperty("main", [] { return Camera::main(); })
        .staticProperty("allCameras", [] { return Camera::allCameras(); })
        .staticProperty("allCamerasCount", [] { return static_cast<int>(Camera::allCameras().size()); })
        // An id for removeCallback. A script error inside is logged and counted like those of
        // every other callback into scripts; the other callbacks still run.
        .staticFunction("addCallback",
                        [&callbacks](int moment, std::function<void(Camera*)> function) {
                            // Calling an empty std::function throws, which would happen later,
                            // while a camera is being drawn. Refusing it here reports the mistake
                            // to the script that made the call.
                            if (!function) throw std::invalid_argument("a function is required");
                            return callbacks.add(enumFromScript(moment, Camera::Moment::PreCull,
                                                                Camera::Moment::PostRender, "camera callback moment"),
                                                 std::move(function));
                        }, {"moment", "callback"})
        // False for an id this state's scripts did not add, or removed before.
        .staticFunction("removeCallback", [&callbacks](int id) { return callbacks.remove(id); }, {"id"});
}

}  // namespace engine
