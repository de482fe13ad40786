/*
 * Converts points between world, view, viewport and screen space for a camera, and keeps two
 * process-wide lists: the enabled cameras and the draw callbacks. Matrices and pixel rectangles
 * are worked out from the transform, lens settings and target at each call, with nothing cached,
 * so a setter takes effect at once. Enabling a camera lists it, and disabling or destroying it
 * takes it off; allCameras() sorts a copy by depth and main() searches that copy. Neither list is
 * locked.
 */
#include "engine/render/Camera.h"

#include "engine/base/Screen.h"

#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Never destroyed: what an engine in static storage owns still leaves this list at exit,
// whatever the order of static destruction.
std::vector<Camera*>& enabledCameras() {
    static auto* list = new std::vector<Camera*>;
    return *list;
}

struct CallbackEntry {
    int id;
    Camera::Moment moment;
    Camera::CameraCallback callback;
};

std::vector<CallbackEntry>& callbackList() {
    static std::vector<CallbackEntry> list;
    return list;
}

}  // namespace

// Ids count up from 1, so the id of a removed handler is not handed out again.
int Camera::addCallback(Moment moment, CameraCallback callback) {
    static int nextId = 0;
    callbackList().push_back({++nextId, moment, std::move(callback)});
    return nextId;
}

void Camera::removeCallback(int id) {
    auto& list = callbackList();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const CallbackEntry& e) { return e.id == id; }), list.end());
}

void Camera::runCallbacks(Moment moment) {
    if (callbackList().empty()) return;
    // Ids of this call's handlers first: a handler that adds or removes others changes the list.
    std::vector<int> ids;
    for (const CallbackEntry& e : callbackList())
        if (e.moment == moment) ids.push_back(e.id);
    // A handler may destroy this camera, so the reference is asked again before each one and the
    // loop ends once it gives null.
    ObjectRef<Camera> self(this);
    for (int id : ids) {
        if (!self.get()) return;
        auto& list = callbackList();
        // Looked up afresh by id, since an earlier handler may have removed this one or moved the
        // entries. Handlers added during the call are not in `ids` and wait for the next one.
        auto it = std::find_if(list.begin(), list.end(), [id](const CallbackEntry& e) { return e.id == id; });
        if (it == list.end()) continue;
        CameraCallback callback = it->callback;  // the handler may remove itself
        callback(*this);
    }
}

Camera::Camera() : Component() {}

// Takes a camera that is still listed off the list, so no dangling pointer stays there; after an
// earlier onDisable() this does nothing.
Camera::~Camera() { onDisable(); }

void Camera::onEnable() {
    if (listed_) return;
    enabledCameras().push_back(this);
    listed_ = true;
}

void Camera::onDisable() {
    if (!listed_) return;
    auto& list = enabledCameras();
    // listed_ guarantees that the find succeeds. Erasing keeps the others in enabling order, which
    // allCameras() relies on for equal depths.
    list.erase(std::find(list.begin(), list.end(), this));
    listed_ = false;
}

// Near 0 the tangent of the half angle vanishes and near 180 it grows without bound; either would
// ruin the projection.
void Camera::setFieldOfView(float degrees) { fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f); }

void Camera::setTargetTexture(std::shared_ptr<RenderTexture> texture) { targetTexture_ = std::move(texture); }

Vector2 Camera::screenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

void Camera::setScreenSize(Vector2 size) {
    Screen::setSize(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
}

Vector2 Camera::targetSize() const {
    if (targetTexture_)
        return {static_cast<float>(targetTexture_->width()), static_cast<float>(targetTexture_->height())};
    return screenSize();
}

Rect Camera::pixelRect() const {
    Vector2 t = targetSize();
    // The viewport is clamped to the target, as drawing outside it is not possible.
    float x0 = std::clamp(rect_.xMin(), 0.0f, 1.0f), y0 = std::clamp(rect_.yMin(), 0.0f, 1.0f);
    // A rectangle from x -0.25 to 0.5 on a target 800 wide becomes x 0, width 400. The max() below
    // turns a negative extent into an empty one.
    float x1 = std::clamp(rect_.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect_.yMax(), 0.0f, 1.0f);
    return {x0 * t.x, y0 * t.y, std::max(0.0f, x1 - x0) * t.x, std::max(0.0f, y1 - y0) * t.y};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty viewport counts as square, which avoids a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    // The object's scale is left out, so a scaled parent or camera does not stretch the view and
    // view depth stays in world units.
    Matrix4x4 cameraToWorld = Matrix4x4::trs(t->position(), t->rotation(), {1, 1, 1});
    // Our cameras look down +Z; the view space of OpenGL looks down -Z.
    return Matrix4x4::scale({1, 1, -1}) * cameraToWorld.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic_) {
        float h = orthographicSize_, w = h * aspect();
        return Matrix4x4::orthographic(-w, w, -h, h, near_, far_);
    }
    return Matrix4x4::perspective(fieldOfView_, aspect(), near_, far_);
}

Vector3 Camera::worldToViewportPoint(Vector3 world) const {
    Vector3 view = worldToCameraMatrix().multiplyPoint(world);
    Vector3 ndc = projectionMatrix().multiplyPointProjective(view);
    // Maps -1..1 to 0..1, so the centre is 0.5. View space looks down -Z, hence the negation: z is
    // positive in front of the camera.
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, -view.z};
}

Vector3 Camera::worldToScreenPoint(Vector3 world) const {
    Vector3 v = worldToViewportPoint(world);
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::viewportFromScreen(Vector3 screen) const {
    Rect r = pixelRect();
    // Undoes the last step of worldToScreenPoint(), passing z through; an empty rectangle gives 0
    // instead of dividing by zero.
    return {r.width > 0 ? (screen.x - r.x) / r.width : 0, r.height > 0 ? (screen.y - r.y) / r.height : 0, screen.z};
}

Vector3 Camera::viewportToWorldPoint(Vector3 viewport) const {
    // The point at distance z in front of the camera, on the line through the viewport point.
    float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
    Vector3 view;
    if (orthographic_) {
        float h = orthographicSize_, w = h * aspect();
        view = {nx * w, ny * h, -viewport.z};
    } else {
        // Half the visible height at distance z is tanHalf * z: with 60 degrees and z = 10 it is
        // about 5.77, which is where viewport y = 1 lands.
        float tanHalf = std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
        view = {nx * tanHalf * aspect() * viewport.z, ny * tanHalf * viewport.z, -viewport.z};
    }
    return worldToCameraMatrix().inverse().multiplyPoint(view);
}

Vector3 Camera::screenToWorldPoint(Vector3 screen) const { return viewportToWorldPoint(viewportFromScreen(screen)); }

Ray Camera::viewportPointToRay(Vector3 viewport) const {
    // The z passed in is ignored. Taking a point on each plane serves both projections: the rays
    // are parallel when orthographic and fan out in perspective.
    Vector3 nearPoint = viewportToWorldPoint({viewport.x, viewport.y, near_});
    Vector3 farPoint = viewportToWorldPoint({viewport.x, viewport.y, far_});
    return {nearPoint, (farPoint - nearPoint).normalized()};
}

Ray Camera::screenPointToRay(Vector3 screen) const { return viewportPointToRay(viewportFromScreen(screen)); }

Camera* Camera::main() {
    // Going through allCameras() makes the first match the one of lowest depth, at the price of a
    // copy and a sort per call.
    for (Camera* c : allCameras())
        if (c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> list;
    allCameras(list);
    return list;
}

void Camera::allCameras(std::vector<Camera*>& out) {
    // Sorting a copy leaves the shared list in enabling order, and the caller may enable or
    // disable cameras while walking it. The pointers do not own the cameras.
    out.assign(enabledCameras().begin(), enabledCameras().end());
    // Insertion sort: stable without the buffer a stable sort may take, and the list is short.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->depth_ < out[j - 1]->depth_; --j) std::swap(out[j], out[j - 1]);
}

}  // namespace engine
