/*
 * Builds animation clips, either from curves and events added one at a time or from a JSON
 * document, and maps a running play time onto a clip's own range. The JSON reader goes through the
 * same add methods as code does, so length growth and event order are handled in one place.
 * Malformed content found while reading is thrown as an exception with the place in its message;
 * one catch turns that into the error string and a null result, so a half-filled clip does not
 * reach the caller.
 */
#include "engine/anim/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

AnimationClip::AnimationClip(std::string name) : Object(std::move(name)) {}

// Takes the last key as the latest one. Curves ending at 1.5 and then 0.8 leave a length of 1.5.
// Once setLength has been called, curves no longer change the length.
void AnimationClip::extendLength(const AnimationCurve& curve) {
    if (lengthSet_ || curve.keys().empty()) return;
    length_ = std::max(length_, curve.keys().back().time);
}

void AnimationClip::addCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
    // Reads the curve's keys, so it has to come before the curve is moved into the list.
    extendLength(curve);
    curves_.push_back(ClipCurve{std::move(path), property, {}, {}, std::move(curve)});
}

void AnimationClip::addFieldCurve(std::string path, std::string componentType, std::string field, AnimationCurve curve) {
    extendLength(curve);
    curves_.push_back(
        ClipCurve{std::move(path), AnimatedProperty::Field, std::move(componentType), std::move(field), std::move(curve)});
}

void AnimationClip::addEvent(ClipEvent event) {
    // Finds the first event that is strictly later, so events sharing a time keep the order they
    // were added in: A at 1, B at 2, then C at 1 gives A, C, B.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const ClipEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

float AnimationClip::wrapTime(float time, AnimationWrapMode mode) const {
    // Keeps a zero length away from the fmod calls below, which would return NaN for it.
    if (length_ <= 0) return 0;
    switch (mode) {
    case AnimationWrapMode::Loop: {
        // fmod keeps the sign of the time, hence the shift: with length 2, -0.5 stays -0.5 and
        // becomes 1.5. A time of exactly 2 wraps to 0.
        float t = std::fmod(time, length_);
        return t < 0 ? t + length_ : t;
    }
    case AnimationWrapMode::PingPong: {
        // One period runs there and back, twice the length. With length 2, time 3 is past the turn
        // and gives 4 - 3 = 1, and time 5 wraps to 1. Negative times mirror positive ones.
        float t = std::fmod(std::fabs(time), 2 * length_);
        return t > length_ ? 2 * length_ - t : t;
    }
    case AnimationWrapMode::Once:
    case AnimationWrapMode::ClampForever:
        break;
    }
    return std::clamp(time, 0.0f, length_);
}

// The match is exact, case included. Without one, mode keeps the value it had.
bool parseWrapMode(std::string_view text, AnimationWrapMode& mode) {
    static constexpr std::pair<std::string_view, AnimationWrapMode> kModes[] = {
        {"once", AnimationWrapMode::Once},
        {"loop", AnimationWrapMode::Loop},
        {"pingPong", AnimationWrapMode::PingPong},
        {"clampForever", AnimationWrapMode::ClampForever},
    };
    for (auto& [name, value] : kModes)
        if (name == text) {
            mode = value;
            return true;
        }
    return false;
}

namespace {

using nlohmann::json;

// Field has no entry, because fromJson recognises such curves by their component key. Without a
// match property is not written, so the caller must not read it after a false result.
bool parseProperty(std::string_view text, AnimatedProperty& property) {
    static constexpr std::pair<std::string_view, AnimatedProperty> kProperties[] = {
        {"localPosition.x", AnimatedProperty::PositionX},    {"localPosition.y", AnimatedProperty::PositionY},
        {"localPosition.z", AnimatedProperty::PositionZ},    {"localEulerAngles.x", AnimatedProperty::EulerX},
        {"localEulerAngles.y", AnimatedProperty::EulerY},    {"localEulerAngles.z", AnimatedProperty::EulerZ},
        {"localRotation.x", AnimatedProperty::RotationX},    {"localRotation.y", AnimatedProperty::RotationY},
        {"localRotation.z", AnimatedProperty::RotationZ},    {"localRotation.w", AnimatedProperty::RotationW},
        {"localScale.x", AnimatedProperty::ScaleX},          {"localScale.y", AnimatedProperty::ScaleY},
        {"localScale.z", AnimatedProperty::ScaleZ},
    };
    for (auto& [name, value] : kProperties)
        if (name == text) {
            property = value;
            return true;
        }
    return false;
}

// The finite check follows the narrowing to float, so a number that only a double can hold, such
// as 1e300, is refused too.
float finite(const json& value, const std::string& what) {
    if (!value.is_number()) throw std::runtime_error(what + " is not a number");
    float f = value.get<float>();
    if (!std::isfinite(f)) throw std::runtime_error(what + " is not a finite number");
    return f;
}

// A missing key gives an empty string, and callers that need the value test for that. A key that
// is present with another type, null included, throws.
std::string text(const json& object, const char* key, const std::string& what) {
    auto it = object.find(key);
    if (it == object.end()) return {};
    if (!it->is_string()) throw std::runtime_error(what + "." + key + " is not a string");
    return it->get<std::string>();
}

// The index goes into each message, so a bad key reads like "curves[2].keys[0] time is not a
// number".
AnimationCurve readKeys(const json& keys, const std::string& what) {
    if (!keys.is_array() || keys.empty()) throw std::runtime_error(what + ".keys is not a list of keys");
    std::vector<Keyframe> frames;
    frames.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const json& key = keys[i];
        std::string where = what + ".keys[" + std::to_string(i) + "]";
        // The size is checked before any element is indexed. Tangents are optional, and one left
        // out keeps the default of Keyframe.
        if (!key.is_array() || key.size() < 2 || key.size() > 4)
            throw std::runtime_error(where + " is not [time, value] or [time, value, inTangent, outTangent]");
        Keyframe frame;
        frame.time = finite(key[0], where + " time");
        frame.value = finite(key[1], where + " value");
        if (key.size() > 2) frame.inTangent = finite(key[2], where + " inTangent");
        if (key.size() > 3) frame.outTangent = finite(key[3], where + " outTangent");
        frames.push_back(frame);
    }
    return AnimationCurve(std::move(frames));
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::fromJson(std::string_view source, std::string name, std::string& error) {
    // The last two arguments mean no callback and no exceptions: a syntax error yields a discarded
    // value instead of a throw.
    json root = json::parse(source.begin(), source.end(), nullptr, false);
    if (root.is_discarded()) {
        error = "not JSON";
        return nullptr;
    }
    try {
        if (!root.is_object()) throw std::runtime_error("the clip is not a JSON object");
        auto clip = std::make_shared<AnimationClip>(std::move(name));
        // Absent keys leave the clip's defaults, 60 for the frame rate and Once for the wrap mode.
        if (auto it = root.find("frameRate"); it != root.end()) {
            clip->frameRate = finite(*it, "frameRate");
            if (clip->frameRate <= 0) throw std::runtime_error("frameRate is not positive");
        }
        if (auto it = root.find("wrapMode"); it != root.end())
            if (!it->is_string() || !parseWrapMode(it->get<std::string>(), clip->wrapMode))
                throw std::runtime_error("wrapMode is not once, loop, pingPong or clampForever");
        if (auto it = root.find("curves"); it != root.end()) {
            if (!it->is_array()) throw std::runtime_error("curves is not a list");
            for (size_t i = 0; i < it->size(); ++i) {
                const json& c = (*it)[i];
                std::string what = "curves[" + std::to_string(i) + "]";
                if (!c.is_object()) throw std::runtime_error(what + " is not an object");
                std::string path = text(c, "path", what);
                auto keys = c.find("keys");
                if (keys == c.end()) throw std::runtime_error(what + " has no keys");
                AnimationCurve curve = readKeys(*keys, what);
                // The presence of this key alone decides the kind of curve; a property key beside
                // it is not read.
                if (c.contains("component")) {
                    std::string type = text(c, "component", what), field = text(c, "field", what);
                    if (type.empty() || field.empty())
                        throw std::runtime_error(what + " names a component without a field");
                    clip->addFieldCurve(std::move(path), std::move(type), std::move(field), std::move(curve));
                } else {
                    AnimatedProperty property;
                    // Hides the parameter of the same name, which has already been moved into the
                    // clip.
                    std::string name = text(c, "property", what);
                    if (!parseProperty(name, property))
                        throw std::runtime_error(what + " has no property of a transform (\"" + name + "\")");
                    clip->addCurve(std::move(path), property, std::move(curve));
                }
            }
        }
        if (auto it = root.find("events"); it != root.end()) {
            if (!it->is_array()) throw std::runtime_error("events is not a list");
            for (size_t i = 0; i < it->size(); ++i) {
                const json& e = (*it)[i];
                std::string what = "events[" + std::to_string(i) + "]";
                // The lookup of "time" below is on a const object, where the key must exist, so it
                // is checked first.
                if (!e.is_object() || !e.contains("time")) throw std::runtime_error(what + " has no time");
                ClipEvent event{finite(e["time"], what + ".time"), text(e, "function", what), text(e, "parameter", what)};
                if (event.method.empty()) throw std::runtime_error(what + " names no function");
                clip->addEvent(std::move(event));
            }
        }
        // Read after the curves, so it replaces the length they gave: curves ending at 2 with a
        // length of 1 make a clip of 1 second.
        if (auto it = root.find("length"); it != root.end()) {
            float length = finite(*it, "length");
            if (length < 0) throw std::runtime_error("length is negative");
            clip->setLength(length);
        }
        return clip;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace engine
