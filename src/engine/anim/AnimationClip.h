#pragma once
// A clip: curves of an object's transforms and float component fields over time, each bound to a
// path of child names below the animated object, with a length, a frame rate, a wrap mode and
// events that call a method by name (with one string) on the animated object. Clips come from
// ".anim" entries of bundles (the JSON format of docs/animation.md) or are built in code from
// curves by other loaders.
#include "engine/base/AnimationCurve.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The wrap modes of curves serve clips too: Once, Loop, PingPong, ClampForever.
using AnimationWrapMode = CurveWrapMode;

// What one curve drives. Euler angles (degrees) of one transform are combined into a rotation;
// quaternion components are normalised after sampling. Field: a float field of a component type.
enum class AnimatedProperty {
    PositionX, PositionY, PositionZ,
    EulerX, EulerY, EulerZ,
    RotationX, RotationY, RotationZ, RotationW,
    ScaleX, ScaleY, ScaleZ,
    Field,
};

struct ClipCurve {
    std::string path;           // "/"-separated child names below the animated object; "" is itself
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::string componentType;  // for Field: the registered component type and its float field
    std::string field;
    AnimationCurve curve;
};

struct ClipEvent {
    float time = 0;
    std::string method;    // received by the animated object's components (receiveMessage)
    std::string argument;
};

class AnimationClip : public Object {
public:
    explicit AnimationClip(std::string name = {});

    // Seconds; 0 until set or until a curve is added, then the last key time of all curves.
    float length() const { return length_; }
    void setLength(float seconds) { length_ = seconds < 0 ? 0 : seconds; lengthSet_ = true; }
    float frameRate = 60;
    AnimationWrapMode wrapMode = AnimationWrapMode::Once;

    void addCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
    void addFieldCurve(std::string path, std::string componentType, std::string field, AnimationCurve curve);
    // Events are kept sorted by time.
    void addEvent(ClipEvent event);
    const std::vector<ClipCurve>& curves() const { return curves_; }
    const std::vector<ClipEvent>& events() const { return events_; }

    // The clip's own time for a playing time in seconds, by the clip's or another wrap mode.
    float wrapTime(float time) const { return wrapTime(time, wrapMode); }
    float wrapTime(float time, AnimationWrapMode mode) const;

    // Reads the JSON clip format; null with `error` set when the text is not a valid clip.
    static std::shared_ptr<AnimationClip> fromJson(std::string_view text, std::string name, std::string& error);

private:
    void extendLength(const AnimationCurve& curve);
    float length_ = 0;
    bool lengthSet_ = false;
    std::vector<ClipCurve> curves_;
    std::vector<ClipEvent> events_;
};

// "once", "loop", "pingPong", "clampForever"; false for any other text.
bool parseWrapMode(std::string_view text, AnimationWrapMode& mode);

}  // namespace engine
