#pragma once
// A view into the scene: perspective (vertical field of view) or orthographic (half height
// `orthographicSize`), near and far planes, what to clear the target to, which layers it sees
// (culling mask, a bit per object layer), its order among cameras (lower depth draws first),
// the part of the target it draws into (a viewport rectangle in fractions of the target) and
// the target: the screen, or a render texture. Left-handed, Y up: a camera looks down its +Z.
//
// Screen points are pixels of the target, origin bottom-left, with z the distance in front of
// the camera; viewport points are fractions of the camera's own rectangle.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
    QM_COMPONENT(Camera)
public:
    Camera();
    ~Camera() override;

    CameraClearFlags clearFlags() const { return clearFlags_; }
    void setClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color c) { backgroundColor_ = c; }

    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool o) { orthographic_ = o; }
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float s) { orthographicSize_ = s; }
    float fieldOfView() const { return fieldOfView_; }
    // Degrees, kept within 1..179.
    void setFieldOfView(float degrees);
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float d) { near_ = d; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float d) { far_ = d; }

    int cullingMask() const { return cullingMask_; }
    void setCullingMask(int mask) { cullingMask_ = mask; }
    bool seesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1; }
    float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d; }
    // Viewport in fractions of the target (0,0,1,1 is all of it).
    Rect rect() const { return rect_; }
    void setRect(Rect r) { rect_ = r; }

    const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
    void setTargetTexture(std::shared_ptr<RenderTexture> texture);

    // Size of the target in pixels: the target texture's, or the screen's.
    Vector2 targetSize() const;
    // The viewport rectangle in pixels of the target.
    Rect pixelRect() const;
    float aspect() const;

    // World space to this camera's view space (which looks down -Z, as OpenGL's does).
    Matrix4x4 worldToCameraMatrix() const;
    // View space to OpenGL clip space.
    Matrix4x4 projectionMatrix() const;

    Vector3 worldToScreenPoint(Vector3 world) const;
    Vector3 screenToWorldPoint(Vector3 screen) const;
    Vector3 worldToViewportPoint(Vector3 world) const;
    Vector3 viewportToWorldPoint(Vector3 viewport) const;
    // From the near plane through a screen pixel.
    Ray screenPointToRay(Vector3 screen) const;
    Ray viewportPointToRay(Vector3 viewport) const;

    // The screen size in pixels cameras without a target draw into: the Screen's (the window's,
    // or the off-screen image's), which the host sets.
    static Vector2 screenSize();
    static void setScreenSize(Vector2 size);

    // Called for every camera as it draws: before culling, before drawing, after drawing (the
    // camera callbacks scripts add). Handlers may be added or removed from inside a call.
    using CameraCallback = std::function<void(Camera&)>;
    enum class Moment { PreCull, PreRender, PostRender };
    static int addCallback(Moment moment, CameraCallback callback);
    static void removeCallback(int id);
    void runCallbacks(Moment moment);

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras on active objects, by depth (equal depths in enabling order).
    static std::vector<Camera*> allCameras();
    // The same into `out`, reusing its storage (for drawers, every frame).
    static void allCameras(std::vector<Camera*>& out);

protected:
    void onEnable() override;
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }

private:
    Vector3 viewportFromScreen(Vector3 screen) const;

    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color backgroundColor_{0.19f, 0.3f, 0.47f, 0};
    bool orthographic_ = false;
    float orthographicSize_ = 5;
    float fieldOfView_ = 60;
    float near_ = 0.3f, far_ = 1000;
    int cullingMask_ = -1;
    float depth_ = 0;
    Rect rect_{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> targetTexture_;
    bool listed_ = false;
};

}  // namespace engine
