#pragma once
// Values that change over time: a curve of keys (time, value, in and out tangents) evaluated
// with cubic Hermite segments, and a colour gradient of colour and alpha keys. Particles' "over
// lifetime" modules, trail and line widths and colours, and animation clips read them.
#include "engine/base/Math.h"

#include <optional>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0, value = 0;
    float inTangent = 0, outTangent = 0;
};

enum class CurveWrapMode { Once, Loop, PingPong, ClampForever };

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept sorted by time; two keys at the same time keep the later one.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve constant(float value);
    static AnimationCurve linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Starts and ends flat: an ease in and out between the two values.
    static AnimationCurve easeInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    const std::vector<Keyframe>& keys() const { return keys_; }
    void setKeys(std::vector<Keyframe> keys);
    // The stored form of a curve (templates): each key as (time, value, in tangent, out tangent).
    std::vector<Vector4> keysAsVectors() const;
    // Null when a key is not made of finite numbers.
    static std::optional<AnimationCurve> fromVectors(const std::vector<Vector4>& keys);
    void addKey(Keyframe key);

    // 0 without keys; the one key's value with one. Outside the keys, the wrap modes decide:
    // Once and ClampForever hold the end values, Loop repeats, PingPong goes back and forth.
    float evaluate(float time) const;
    CurveWrapMode preWrapMode = CurveWrapMode::ClampForever;
    CurveWrapMode postWrapMode = CurveWrapMode::ClampForever;

private:
    std::vector<Keyframe> keys_;
};

struct GradientColorKey {
    Color color;
    float time = 0;  // 0..1
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    enum class Mode { Blend, Fixed };
    Gradient() = default;
    // Keys are sorted by time and clamped to 0..1.
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    static Gradient constant(Color c);
    static Gradient twoColors(Color start, Color end);

    const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }
    // The stored form of a gradient (templates): colours spread evenly from 0 to 1, as many as
    // the gradient has colour or alpha keys.
    std::vector<Color> evenColors() const;
    static Gradient fromEvenColors(const std::vector<Color>& colors);
    // White and opaque without keys. Blend interpolates between keys; Fixed takes the first key
    // at or after the time.
    Color evaluate(float time) const;
    Mode mode = Mode::Blend;

private:
    std::vector<GradientColorKey> colors_;
    std::vector<GradientAlphaKey> alphas_;
};

}  // namespace engine
