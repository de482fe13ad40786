#pragma once
// The value a tweener drives: how it is read, written and interpolated for each value type.
#include "engine/base/Math.h"
#include "engine/tween/TweenOptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>

namespace engine::tween::detail {

// Interpolation of one value type: at(start, end, p) is start + (end - start) x p, where p may
// leave 0..1 (overshooting eases, incremental loops); plus(a, b) makes relative end values.
template <class T, class = void>
struct TweenMath;

template <class F>
struct TweenMath<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static F at(F a, F b, double p, bool snap) {
        F v = static_cast<F>(a + (b - a) * p);
        return snap ? std::round(v) : v;
    }
    static F plus(F a, F b) { return a + b; }
};

// Integers interpolate in long double, exact for every 64-bit value, rounded and kept in range.
template <class I>
struct TweenMath<I, std::enable_if_t<std::is_integral_v<I>>> {
    static I at(I a, I b, double p, bool) {
        const long double v = static_cast<long double>(a) +
                              (static_cast<long double>(b) - static_cast<long double>(a)) * static_cast<long double>(p);
        const long double lo = static_cast<long double>(std::numeric_limits<I>::min());
        const long double hi = static_cast<long double>(std::numeric_limits<I>::max());
        const long double r = std::roundl(v);
        if (r <= lo) return std::numeric_limits<I>::min();
        if (r >= hi) return std::numeric_limits<I>::max();
        return static_cast<I>(r);
    }
    static I plus(I a, I b) { return static_cast<I>(a + b); }
};

float snapped(float v, bool snap);

template <>
struct TweenMath<Vector2> {
    static Vector2 at(Vector2 a, Vector2 b, double p, bool s) {
        const float f = static_cast<float>(p);
        return {snapped(a.x + (b.x - a.x) * f, s), snapped(a.y + (b.y - a.y) * f, s)};
    }
    static Vector2 plus(Vector2 a, Vector2 b) { return a + b; }
};
template <>
struct TweenMath<Vector3> {
    static Vector3 at(Vector3 a, Vector3 b, double p, bool s) {
        const float f = static_cast<float>(p);
        return {snapped(a.x + (b.x - a.x) * f, s), snapped(a.y + (b.y - a.y) * f, s), snapped(a.z + (b.z - a.z) * f, s)};
    }
    static Vector3 plus(Vector3 a, Vector3 b) { return a + b; }
};
template <>
struct TweenMath<Vector4> {
    static Vector4 at(Vector4 a, Vector4 b, double p, bool s) {
        const float f = static_cast<float>(p);
        return {snapped(a.x + (b.x - a.x) * f, s), snapped(a.y + (b.y - a.y) * f, s),
                snapped(a.z + (b.z - a.z) * f, s), snapped(a.w + (b.w - a.w) * f, s)};
    }
    static Vector4 plus(Vector4 a, Vector4 b) { return a + b; }
};
template <>
struct TweenMath<Color> {
    static Color at(Color a, Color b, double p, bool) { return Color::lerp(a, b, static_cast<float>(p)); }
    static Color plus(Color a, Color b) { return a + b; }
};
template <>
struct TweenMath<Rect> {
    static Rect at(Rect a, Rect b, double p, bool s) {
        const float f = static_cast<float>(p);
        return {snapped(a.x + (b.x - a.x) * f, s), snapped(a.y + (b.y - a.y) * f, s),
                snapped(a.width + (b.width - a.width) * f, s), snapped(a.height + (b.height - a.height) * f, s)};
    }
    static Rect plus(Rect a, Rect b) { return {a.x + b.x, a.y + b.y, a.width + b.width, a.height + b.height}; }
};
template <>
struct TweenMath<RectOffset> {
    static RectOffset at(RectOffset a, RectOffset b, double p, bool s) {
        using M = TweenMath<int>;
        return {M::at(a.left, b.left, p, s), M::at(a.right, b.right, p, s), M::at(a.top, b.top, p, s),
                M::at(a.bottom, b.bottom, p, s)};
    }
    static RectOffset plus(RectOffset a, RectOffset b) {
        return {a.left + b.left, a.right + b.right, a.top + b.top, a.bottom + b.bottom};
    }
};

// What a frame of a float tween reads: its setter and its two ends. Kept by the manager in an
// array of their own, side by side and indexed like the playheads, so that a float frame never
// reaches into the tween's record.
struct FloatLane {
    std::function<void(const float&)> set;
    float start = 0, change = 0;  // change: end - start
    // Writes the value at progress p (0 start, 1 end).
    void apply(double p, bool snap) {
        const float v = static_cast<float>(start + change * p);
        set(snap ? std::round(v) : v);
    }
};

// A tween of a value read and written through a getter and a setter.
// The setter and the values come first: they are what a frame reads.
template <class T>
struct ValuePlug {
    std::function<void(const T&)> set;
    T start{}, end{};
    std::function<T()> get;
    // Writes the value at progress p (0 start, 1 end).
    void apply(double p, bool snap) { set(TweenMath<T>::at(start, end, p, snap)); }
};

// A float's getter and end value as given; what a frame needs is in its lane.
template <>
struct ValuePlug<float> {
    FloatLane* lane = nullptr;
    std::function<float()> get;
    float end = 0;
};

// Text is typed out: the first round(p x length) code points of the end text, followed by what
// is left of the start text beyond them.
template <>
struct ValuePlug<std::string> {
    std::function<void(const std::string&)> set;
    std::function<std::string()> get;
    std::string start, end;
    std::string shown;  // kept, so that a reveal reuses its buffer from frame to frame
    void apply(double p, bool snap);
};

// A rotation: the end is given as Euler angles in degrees and reached as the rotate mode says.
struct RotationPlug {
    std::function<void(const Quaternion&)> set;
    std::function<Quaternion()> get;
    RotateMode mode = RotateMode::Fast;
    Vector3 endAngles;             // as given
    Quaternion start, target;      // Fast: from start to target, the shortest way
    Vector3 startAngles, targetAngles;  // FastBeyond360
    bool reversed = false;         // axis-add modes tweened "from": the added turn runs backwards
    void apply(double p, bool snap);
};

using TweenValue = std::variant<std::monostate, ValuePlug<float>, ValuePlug<double>, ValuePlug<int32_t>,
                                ValuePlug<int64_t>, ValuePlug<uint32_t>, ValuePlug<uint64_t>, ValuePlug<std::string>,
                                ValuePlug<Vector2>, ValuePlug<Vector3>, ValuePlug<Vector4>, RotationPlug,
                                ValuePlug<Color>, ValuePlug<Rect>, ValuePlug<RectOffset>>;

// Reads the start value (the end becoming start + end when relative).
void captureStart(TweenValue& value, bool relative);
// "from": reads the current value, writes the end value (or current + end) at once, and turns
// the tween around to go back to the value read.
void captureFrom(TweenValue& value, bool relative);
// A float lane's write (what writerOf gives for a float plug).
void writeFloat(void* lane, double p, bool snap);
// Writing a value at progress p (0 start, 1 end), resolved once: the plug it writes through and
// how, so that a frame goes straight to the setter.
struct ValueWriter {
    void* plug = nullptr;
    void (*write)(void* plug, double p, bool snap) = nullptr;
    void operator()(double p, bool snap) const {
        // Floats, the most common values, are written here without a call through `write`.
        if (write == &writeFloat) static_cast<FloatLane*>(plug)->apply(p, snap);
        else if (write) write(plug, p, snap);
    }
};
// For a value that stays where it is (a record's, which never moves; a float's lane likewise).
ValueWriter writerOf(TweenValue& value);

}  // namespace engine::tween::detail
