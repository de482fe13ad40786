/*
 * Fixes the two ends of a tween and then writes values between them, for each type that TweenValue
 * can hold. captureStart or captureFrom has to run first, because it reads the object and stores
 * the ends that every later write uses. writerOf then resolves the held type once into a pointer
 * and a function, so a frame needs no visit of the variant. Floats keep their ends in a separate
 * lane, while the other types keep them in the plug.
 */
#include "engine/tween/TweenValue.h"

#include <algorithm>

namespace engine::tween::detail {
namespace {

// Byte offset of the first `count` code points of UTF-8 text (the whole text when shorter).
size_t codePointPrefix(const std::string& text, size_t count) {
    // Each round takes one byte and the continuation bytes after it. In "aé", three bytes long, a
    // count of 1 gives 1 and a count of 2 gives 3. Taking the first byte unconditionally ends the
    // loop on malformed text too.
    size_t at = 0;
    while (at < text.size() && count > 0) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        --count;
    }
    return at;
}
size_t codePointCount(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// q to the power p: the same axis, p times the angle (the shorter way round).
Quaternion power(Quaternion q, double p) {
    // q and -q are the same orientation, and a w of at least 0 keeps the turn within 180 degrees.
    // A w of -0.5 is a turn of 240 degrees and becomes 120 the other way.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    // Rounding can push w just past 1, where acos would give NaN.
    const float w = std::clamp(q.w, -1.0f, 1.0f);
    const float half = std::acos(w);
    const float s = std::sin(half);
    // So small a turn has no usable axis, and the division below would blow up.
    if (s < 1e-6f) return Quaternion::identity();
    const float scaled = half * static_cast<float>(p);
    const float k = std::sin(scaled) / s;
    return Quaternion{q.x * k, q.y * k, q.z * k, std::cos(scaled)}.normalized();
}

template <class T>
void startOf(ValuePlug<T>& plug, bool relative) {
    plug.start = plug.get();
    // The end is changed in place, so a second relative capture would add the start again: from
    // 10, an end of 5 becomes 15.
    if (relative) plug.end = TweenMath<T>::plus(plug.start, plug.end);
}
void startOf(ValuePlug<float>& plug, bool relative) {
    const float start = plug.get();
    if (relative) plug.end = start + plug.end;
    // The lane must already be attached; frames read start and change from it and never look at
    // the plug.
    plug.lane->start = start;
    plug.lane->change = plug.end - start;
}
void startOf(ValuePlug<std::string>& plug, bool relative) {
    plug.start = plug.get();
    if (relative) plug.end = plug.start + plug.end;
}
void startOf(RotationPlug& plug, bool relative) {
    plug.start = plug.get();
    plug.startAngles = plug.start.eulerAngles();
    // endAngles stays as given, because the axis-add modes scale it at each write.
    plug.targetAngles = relative ? plug.startAngles + plug.endAngles : plug.endAngles;
    plug.target = Quaternion::euler(plug.targetAngles);
}

template <class T>
void fromOf(ValuePlug<T>& plug, bool relative) {
    T current = plug.get();
    // With a current value of 10 and an end of 4 the tween runs from 4 to 10, or from 14 to 10
    // when relative.
    plug.start = relative ? TweenMath<T>::plus(current, plug.end) : plug.end;
    plug.end = current;
    plug.set(plug.start);
}
void fromOf(ValuePlug<float>& plug, bool relative) {
    const float current = plug.get();
    const float start = relative ? current + plug.end : plug.end;
    plug.end = current;
    plug.lane->start = start;
    plug.lane->change = current - start;
    plug.lane->set(start);
}
void fromOf(ValuePlug<std::string>& plug, bool relative) {
    std::string current = plug.get();
    // Built before the next line moves the current text away.
    plug.start = relative ? current + plug.end : plug.end;
    plug.end = std::move(current);
    plug.set(plug.start);
}
void fromOf(RotationPlug& plug, bool relative) {
    const Quaternion current = plug.get();
    const Vector3 currentAngles = current.eulerAngles();
    switch (plug.mode) {
        case RotateMode::Fast:
        case RotateMode::FastBeyond360:
            plug.startAngles = relative ? currentAngles + plug.endAngles : plug.endAngles;
            plug.start = Quaternion::euler(plug.startAngles);
            plug.targetAngles = currentAngles;
            plug.target = current;
            break;
        case RotateMode::WorldAxisAdd:
        case RotateMode::LocalAxisAdd:
            plug.start = current;
            // The added turn is undone rather than applied: progress 0 shows all of it and
            // progress 1 none, which is the orientation read here.
            plug.reversed = true;
            break;
    }
    plug.apply(0, false);
}

}  // namespace

float snapped(float v, bool snap) { return snap ? std::round(v) : v; }

void ValuePlug<std::string>::apply(double p, bool) {
    const size_t total = codePointCount(end);
    // Overshooting eases leave 0..1, but no more than the whole text can be typed.
    const double clamped = std::clamp(p, 0.0, 1.0);
    // From "xy" to "abcd" at 0.25 one code point is revealed, and "a" followed by the rest of the
    // start text shows "ay".
    const size_t revealed = static_cast<size_t>(std::lround(clamped * static_cast<double>(total)));
    const size_t endBytes = codePointPrefix(end, revealed);
    const size_t startBytes = codePointPrefix(start, revealed);
    shown.assign(end, 0, endBytes);
    if (startBytes < start.size()) shown.append(start, startBytes, std::string::npos);
    set(shown);
}

void RotationPlug::apply(double p, bool) {
    const float f = static_cast<float>(reversed ? 1 - p : p);
    switch (mode) {
        case RotateMode::Fast: {
            // The turn that leads from start to target; its full power times start is the target
            // again.
            const Quaternion delta = target * start.inverse();
            set((power(delta, p) * start).normalized());
            break;
        }
        case RotateMode::FastBeyond360:
            set(Quaternion::euler(startAngles + (targetAngles - startAngles) * f));
            break;
        // Multiplying on the left turns about the world's axes, on the right, as in the next case,
        // about the object's own.
        case RotateMode::WorldAxisAdd: set((Quaternion::euler(endAngles * f) * start).normalized()); break;
        case RotateMode::LocalAxisAdd: set((start * Quaternion::euler(endAngles * f)).normalized()); break;
    }
}

void captureStart(TweenValue& value, bool relative) {
    std::visit(
        [relative](auto& plug) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(plug)>, std::monostate>) startOf(plug, relative);
        },
        value);
}

void captureFrom(TweenValue& value, bool relative) {
    std::visit(
        [relative](auto& plug) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(plug)>, std::monostate>) fromOf(plug, relative);
        },
        value);
}

// ValueWriter compares against this function's address to recognise floats, so writerOf has to
// hand out exactly this one for them.
void writeFloat(void* lane, double p, bool snap) { static_cast<FloatLane*>(lane)->apply(p, snap); }

ValueWriter writerOf(TweenValue& value) {
    return std::visit(
        [](auto& plug) -> ValueWriter {
            using P = std::decay_t<decltype(plug)>;
            if constexpr (std::is_same_v<P, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<P, ValuePlug<float>>) {
                return {plug.lane, &writeFloat};
            } else {
                // The pointer leads into the variant itself, so the writer holds only while the
                // value stays in place and keeps its type.
                return {&plug, [](void* p, double progress, bool snap) { static_cast<P*>(p)->apply(progress, snap); }};
            }
        },
        value);
}

}  // namespace engine::tween::detail
