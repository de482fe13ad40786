#pragma once
// What the player is doing, as the game's scripts ask about it in any frame: keys and mouse
// buttons held, pressed this frame or released this frame; the mouse position and scroll;
// touches with their phases (on the desktop the left mouse button is the one touch, unless
// real touches arrive); named axes; the text typed this frame.
//
// The window's events feed it as they arrive during the frame's input stage; every event is
// stamped with the frame it arrived in, so "pressed this frame" is true from that event until
// the frame ends, and nothing needs resetting between frames. Main thread only.
#include "engine/base/Math.h"
#include "engine/input/KeyCode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position, deltaPosition, rawPosition;
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // The process's input (the window feeds it; scripts read it).
    static Input& current();

    // Feeding, from the window's events (positions in screen pixels, y = 0 at the bottom).
    void keyDown(KeyCode code);
    void keyUp(KeyCode code);
    void mouseMoved(Vector2 position);
    void mouseButton(int button, bool down, Vector2 position);  // 0 left, 1 right, 2 middle
    void scrolled(Vector2 delta);
    void typed(std::string_view utf8);
    // Real touches by the device's own finger key; each gets the lowest free finger id.
    void fingerDown(int64_t key, Vector2 position);
    void fingerMoved(int64_t key, Vector2 position);
    void fingerUp(int64_t key, Vector2 position);
    // Focus lost: every key and button is released (they would otherwise stay held).
    void releaseAll();

    bool getKey(KeyCode code) const;
    bool getKeyDown(KeyCode code) const;
    bool getKeyUp(KeyCode code) const;
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    bool anyKey() const;      // a key or mouse button is held
    bool anyKeyDown() const;  // one went down this frame
    Vector2 mousePosition() const { return mousePosition_; }
    // The wheel's movement this frame.
    Vector2 mouseScrollDelta() const;
    // The text typed this frame.
    const std::string& inputString() const;

    int touchCount() const;
    // Null past touchCount(). Touches that ended this frame are still there, phase Ended.
    std::optional<Touch> getTouch(int index) const;
    bool multiTouchEnabled() const { return multiTouch_; }
    void setMultiTouchEnabled(bool on) { multiTouch_ = on; }
    // Whether the mouse acts as a touch when there are no real ones (on by default).
    bool simulateMouseWithTouches() const { return simulateMouse_; }
    void setSimulateMouseWithTouches(bool on) { simulateMouse_ = on; }
    bool touchSupported() const { return realTouchSeen_; }

    // Named axes, -1..1: "Horizontal" (A/D, left/right arrows), "Vertical" (W/S, up/down
    // arrows) move toward the keys held at 3 units a second and back to 0 at 3 a second;
    // "Mouse X", "Mouse Y" (the mouse's movement this frame, 0.1 a pixel) and "Mouse ScrollWheel"
    // (the wheel's this frame). Null for names that are not set up.
    std::optional<float> getAxis(std::string_view name);
    std::optional<float> getAxisRaw(std::string_view name) const;

    // The device's acceleration in g; a desktop has none.
    Vector3 acceleration() const { return {}; }

private:
    struct Stamp {
        int64_t down = -1, up = -1;  // frames of the last press and release
        bool held = false;
    };
    struct Finger {
        int64_t key = 0;  // the device's; kMouseFinger for the mouse's simulated touch
        int id = 0;
        Vector2 position, previous, start;
        int64_t began = -1, moved = -1, ended = -1;
        double lastTime = 0;
        float deltaTime = 0;
    };
    static constexpr int64_t kMouseFinger = INT64_MIN;
    static int64_t frame();
    static double now();
    Stamp* stampOf(KeyCode code);
    const Stamp* stampOf(KeyCode code) const;
    float rawDirection(KeyCode negative1, KeyCode negative2, KeyCode positive1, KeyCode positive2) const;
    Finger* findFinger(int64_t key);
    void touchDown(int64_t key, Vector2 position);
    void touchMoved(int64_t key, Vector2 position);
    void touchUp(int64_t key, Vector2 position);
    std::vector<const Finger*> visibleFingers() const;
    void dropEndedFingers();

    std::array<Stamp, kKeyCodeLimit> keys_{};
    Vector2 mousePosition_, mouseFramePosition_, mouseFrameStart_;
    int64_t mouseFrame_ = -1;
    Vector2 scroll_;
    int64_t scrollFrame_ = -1;
    std::string typed_;
    int64_t typedFrame_ = -1;
    std::vector<Finger> fingers_;
    bool multiTouch_ = true, simulateMouse_ = true, realTouchSeen_ = false;
    struct SmoothedAxis {
        float value = 0;
        double time = -1;  // unscaled time of the last step
    };
    float smooth(SmoothedAxis& axis, float raw);
    SmoothedAxis horizontal_, vertical_;
};

const char* touchPhaseName(TouchPhase phase);

}  // namespace engine
