/*
 * Turns window events into answers that hold for one frame. Events write their state together with
 * the engine's frame number, and queries compare that number with the current one, so old presses,
 * scrolls and text expire as the counter advances. Mouse buttons share the key table, and the left
 * one also drives a simulated touch until a real finger arrives. Real and simulated touches both
 * pass through touchDown, touchMoved and touchUp. Events must be fed before the queries of the
 * same frame, or those miss them.
 */
#include "engine/input/Input.h"

#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kAxisSensitivity = 3, kAxisGravity = 3, kMouseAxisPerPixel = 0.1f;

}  // namespace

Input& Input::current() {
    static Input input;
    return input;
}

// Without an engine the frame stays 0, so everything fed then counts as happening in the same
// frame. The -1 in unused stamps does not match it.
int64_t Input::frame() {
    Engine* e = Engine::current();
    return e ? e->time().frameCount() : 0;
}

double Input::now() {
    Engine* e = Engine::current();
    return e ? e->time().unscaledTime() : 0;
}

// Null for None, negative codes and codes from kKeyCodeLimit up; the queries take null as a key
// that is not pressed.
Input::Stamp* Input::stampOf(KeyCode code) {
    int i = static_cast<int>(code);
    return i > 0 && i < kKeyCodeLimit ? &keys_[static_cast<size_t>(i)] : nullptr;
}

const Input::Stamp* Input::stampOf(KeyCode code) const { return const_cast<Input*>(this)->stampOf(code); }

void Input::keyDown(KeyCode code) {
    Stamp* s = stampOf(code);
    if (!s || s->held) return;  // the window repeats held keys: one press
    s->held = true;
    s->down = frame();
}

void Input::keyUp(KeyCode code) {
    Stamp* s = stampOf(code);
    if (!s || !s->held) return;
    s->held = false;
    s->up = frame();
}

void Input::releaseAll() {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].held) keyUp(static_cast<KeyCode>(i));
    // Walks a copy, because touchUp erases fingers that ended in earlier frames from fingers_ and
    // would invalidate the loop.
    for (const Finger& f : std::vector<Finger>(fingers_))
        if (f.ended < 0) touchUp(f.key, f.position);
}

void Input::mouseMoved(Vector2 position) {
    // The first move of a frame saves where the mouse stood before it, so several moves add up:
    // 100 to 110 to 130 gives a delta of 30 pixels.
    if (mouseFrame_ != frame()) {
        mouseFrameStart_ = mousePosition_;
        mouseFrame_ = frame();
    }
    mousePosition_ = position;
    if (simulateMouse_ && !realTouchSeen_ && getMouseButton(0)) touchMoved(kMouseFinger, position);
}

void Input::mouseButton(int button, bool down, Vector2 position) {
    if (button < 0 || button > 6) return;
    // Moves first, so a release carries the simulated touch to its last place while the button
    // still counts as held.
    mouseMoved(position);
    KeyCode code = static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
    if (down) keyDown(code);
    else keyUp(code);
    if (button == 0 && simulateMouse_ && !realTouchSeen_) {
        if (down) touchDown(kMouseFinger, position);
        else touchUp(kMouseFinger, position);
    }
}

void Input::scrolled(Vector2 delta) {
    if (scrollFrame_ != frame()) {
        scroll_ = {};
        scrollFrame_ = frame();
    }
    scroll_ += delta;
}

void Input::typed(std::string_view utf8) {
    if (typedFrame_ != frame()) {
        typed_.clear();
        typedFrame_ = frame();
    }
    typed_.append(utf8);
}

void Input::fingerDown(int64_t key, Vector2 position) {
    if (!realTouchSeen_) {
        // Real touches take over from the mouse's simulated one.
        realTouchSeen_ = true;
        if (Finger* mouse = findFinger(kMouseFinger); mouse && mouse->ended < 0) touchUp(kMouseFinger, mouse->position);
    }
    touchDown(key, position);
}

void Input::fingerMoved(int64_t key, Vector2 position) { touchMoved(key, position); }

void Input::fingerUp(int64_t key, Vector2 position) { touchUp(key, position); }

Input::Finger* Input::findFinger(int64_t key) {
    // An ended finger is skipped, so a key pressed again in the frame of its release starts a new
    // touch.
    for (Finger& f : fingers_)
        if (f.key == key && f.ended < 0) return &f;
    return nullptr;
}

void Input::dropEndedFingers() {
    int64_t f = frame();
    std::erase_if(fingers_, [f](const Finger& finger) { return finger.ended >= 0 && finger.ended < f; });
}

void Input::touchDown(int64_t key, Vector2 position) {
    dropEndedFingers();
    if (findFinger(key)) return;
    // Ended fingers still listed keep their ids: with 0 ended this frame and 1 live, a new touch
    // gets 2.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
    Finger finger;
    finger.key = key;
    finger.id = id;
    finger.position = finger.previous = finger.start = position;
    finger.began = frame();
    finger.lastTime = now();
    fingers_.push_back(finger);
}

void Input::touchMoved(int64_t key, Vector2 position) {
    dropEndedFingers();
    Finger* f = findFinger(key);
    if (!f || f->position == position) return;
    // previous keeps the position before the frame's first move, so deltaPosition covers the whole
    // frame. deltaTime runs from the last frame with a move, or from the touch's start.
    if (f->moved != frame()) {
        f->previous = f->position;
        f->moved = frame();
        f->deltaTime = static_cast<float>(now() - f->lastTime);
        f->lastTime = now();
    }
    f->position = position;
}

void Input::touchUp(int64_t key, Vector2 position) {
    dropEndedFingers();
    Finger* f = findFinger(key);
    if (!f) return;
    // f stays valid through this call: fingers from earlier frames were already dropped above, so
    // nothing more is erased within the frame.
    touchMoved(key, position);
    f->ended = frame();
}

// Filters stale fingers itself, since they are erased only at a later touch event. The pointers
// aim into fingers_, so they must not be kept past the next such event.
std::vector<const Input::Finger*> Input::visibleFingers() const {
    int64_t now = frame();
    std::vector<const Finger*> out;
    for (const Finger& f : fingers_) {
        if (f.ended >= 0 && f.ended < now) continue;
        out.push_back(&f);
        if (!multiTouch_) break;
    }
    return out;
}

int Input::touchCount() const { return static_cast<int>(visibleFingers().size()); }

std::optional<Touch> Input::getTouch(int index) const {
    auto list = visibleFingers();
    if (index < 0 || index >= static_cast<int>(list.size())) return std::nullopt;
    const Finger& f = *list[static_cast<size_t>(index)];
    int64_t now = frame();
    Touch t;
    t.fingerId = f.id;
    t.position = t.rawPosition = f.position;
    t.deltaPosition = f.moved == now ? f.position - f.previous : Vector2{};
    t.deltaTime = f.moved == now ? f.deltaTime : 0;
    // The order decides when several stamps match: a touch that begins and moves in one frame is
    // Began, with its delta set, and one that also ends in it is Ended.
    t.phase = f.ended == now  ? TouchPhase::Ended
              : f.began == now ? TouchPhase::Began
              : f.moved == now ? TouchPhase::Moved
                               : TouchPhase::Stationary;
    return t;
}

bool Input::getKey(KeyCode code) const {
    const Stamp* s = stampOf(code);
    // A press and release inside one frame still counts as held in that frame.
    return s && (s->held || s->up == frame());
}

bool Input::getKeyDown(KeyCode code) const {
    const Stamp* s = stampOf(code);
    return s && s->down == frame();
}

bool Input::getKeyUp(KeyCode code) const {
    const Stamp* s = stampOf(code);
    return s && s->up == frame();
}

namespace {
// Callers check 0..6 first, which gives codes 323 to 329, all below kKeyCodeLimit.
KeyCode mouseCode(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }
}  // namespace

bool Input::getMouseButton(int button) const { return button >= 0 && button <= 6 && getKey(mouseCode(button)); }
bool Input::getMouseButtonDown(int button) const { return button >= 0 && button <= 6 && getKeyDown(mouseCode(button)); }
bool Input::getMouseButtonUp(int button) const { return button >= 0 && button <= 6 && getKeyUp(mouseCode(button)); }

bool Input::anyKey() const {
    return std::any_of(keys_.begin(), keys_.end(), [](const Stamp& s) { return s.held; });
}

bool Input::anyKeyDown() const {
    int64_t f = frame();
    return std::any_of(keys_.begin(), keys_.end(), [f](const Stamp& s) { return s.down == f; });
}

Vector2 Input::mouseScrollDelta() const { return scrollFrame_ == frame() ? scroll_ : Vector2{}; }

const std::string& Input::inputString() const {
    static const std::string none;
    return typedFrame_ == frame() ? typed_ : none;
}

float Input::rawDirection(KeyCode n1, KeyCode n2, KeyCode p1, KeyCode p2) const {
    float v = 0;
    if (getKey(p1) || getKey(p2)) v += 1;
    if (getKey(n1) || getKey(n2)) v -= 1;
    return v;
}

std::optional<float> Input::getAxisRaw(std::string_view name) const {
    if (name == "Horizontal") return rawDirection(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
    if (name == "Vertical") return rawDirection(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
    bool movedNow = mouseFrame_ == frame();
    if (name == "Mouse X") return movedNow ? (mousePosition_.x - mouseFrameStart_.x) * kMouseAxisPerPixel : 0.0f;
    if (name == "Mouse Y") return movedNow ? (mousePosition_.y - mouseFrameStart_.y) * kMouseAxisPerPixel : 0.0f;
    if (name == "Mouse ScrollWheel") return mouseScrollDelta().y;
    return std::nullopt;
}

// Steps by the time since this axis was last asked for, so a second call at the same time changes
// nothing. With raw 1, 0.1 s takes 0 to 0.3; after release, 0.1 s takes 0.5 to 0.2.
float Input::smooth(SmoothedAxis& axis, float raw) {
    double t = now();
    float dt = axis.time < 0 ? 0 : static_cast<float>(t - axis.time);
    axis.time = t;
    if (raw != 0) {
        // Turning round starts from the middle.
        if (axis.value * raw < 0) axis.value = 0;
        axis.value = std::clamp(axis.value + raw * kAxisSensitivity * dt, -1.0f, 1.0f);
    } else {
        float step = kAxisGravity * dt;
        // Snaps to 0 when the step would reach or cross it; otherwise the value would swing around
        // 0 instead of resting.
        axis.value = std::fabs(axis.value) <= step ? 0 : axis.value - std::copysign(step, axis.value);
    }
    return axis.value;
}

std::optional<float> Input::getAxis(std::string_view name) {
    auto raw = getAxisRaw(name);
    if (!raw) return std::nullopt;
    if (name == "Horizontal") return smooth(horizontal_, *raw);
    if (name == "Vertical") return smooth(vertical_, *raw);
    // Mouse and wheel axes are already amounts for this frame, so they skip the smoothing.
    return raw;
}

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
    }
    return "";
}

}  // namespace engine
