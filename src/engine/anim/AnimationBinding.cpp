/*
 * Resolves the curves of a set of clips to slots in a flat array of floats, then samples, mixes
 * and writes such arrays. bind() has to come first: it lays out the slots and records the rest
 * values, and the other methods trust that layout without checking indices or sizes. Poses
 * therefore come from makePose() of the same binding and are made again after a new bind(). Tracks
 * point straight at the curves inside the clips, so the clips must outlive the binding's use.
 * Event firing at the end works on its own, from a clip and a time interval.
 */
#include "engine/anim/AnimationBinding.h"

#include "engine/anim/AnimatedChannels.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The names of the elements of a field of `kind` that clips animate one by one (none: not a vector).
std::string_view elementNames(FieldKind kind) {
    // A letter's position in the string is the element index, so "color.a" gives 3; the order must
    // match the one in element().
    switch (kind) {
    case FieldKind::Vector2: return "xy";
    case FieldKind::Vector3: return "xyz";
    case FieldKind::Vector4: return "xyzw";
    case FieldKind::Color: return "rgba";
    default: return {};
    }
}

// Element `index` (checked against elementNames) of a vector or colour value.
float* element(FieldValue& value, int index) {
    if (auto* v = std::get_if<Vector2>(&value.value)) return index == 0 ? &v->x : &v->y;
    if (auto* v = std::get_if<Vector3>(&value.value)) return index == 0 ? &v->x : index == 1 ? &v->y : &v->z;
    if (auto* v = std::get_if<Vector4>(&value.value))
        return index == 0 ? &v->x : index == 1 ? &v->y : index == 2 ? &v->z : &v->w;
    if (auto* c = std::get_if<Color>(&value.value))
        return index == 0 ? &c->r : index == 1 ? &c->g : index == 2 ? &c->b : &c->a;
    return nullptr;
}

}  // namespace

// The full name is tried first, so a field whose registered name contains a dot wins over the
// element reading. A full match that is not a float gives null; it is not split further.
const FieldInfo* AnimationBinding::floatField(const ComponentType& type, std::string_view name, int& element) {
    element = -1;
    if (const FieldInfo* field = type.field(name)) return field->kind == FieldKind::Float ? field : nullptr;
    size_t dot = name.rfind('.');
    // Exactly one letter must follow the last dot: in "color.a" the dot is at 5 and the size is 7,
    // so 5 + 2 fits.
    if (dot == std::string_view::npos || dot + 2 != name.size()) return nullptr;
    const FieldInfo* field = type.field(name.substr(0, dot));
    size_t index = field ? elementNames(field->kind).find(name.back()) : std::string_view::npos;
    if (index == std::string_view::npos) return nullptr;
    element = static_cast<int>(index);
    return field;
}

float AnimationBinding::FieldTarget::read() const {
    Component* target = component.get();
    // A destroyed component reads as 0, and write() leaves it alone.
    if (!target) return 0;
    if (!field) return channels->animatedChannelValue(channel);
    FieldValue value = field->get(*target);
    if (element < 0) {
        const float* f = value.get<float>();
        return f ? *f : 0;
    }
    const float* e = engine::element(value, element);
    return e ? *e : 0;
}

void AnimationBinding::FieldTarget::write(float value) const {
    Component* target = component.get();
    if (!target) return;
    if (!field) {
        channels->setAnimatedChannelValue(channel, value);
    } else if (element < 0) {
        field->set(*target, FieldValue(value));
    } else {
        // One element of a colour or vector: the others keep what they hold now, so that clips
        // animating different elements of one field (or scripts setting them) do not undo each other.
        FieldValue whole = field->get(*target);
        if (float* e = engine::element(whole, element)) {
            *e = value;
            field->set(*target, whole);
        }
    }
}

// Returns the index of the transform's target, adding one on first use, so clips that animate the
// same transform share its ten slots and can blend. The mask starts at 0; bind() adds a bit for
// each part that a curve really drives.
int AnimationBinding::transformTarget(Transform& transform) {
    for (size_t i = 0; i < transforms_.size(); ++i)
        if (transforms_[i].transform.get() == &transform) return static_cast<int>(i);
    // The new block starts at the current end: with one transform bound, the second gets slot 10,
    // its rotation at 13 and its scale at 17. rest_ and rotationChannel_ must grow by the same
    // count, since both are indexed by slot.
    int slot = static_cast<int>(rest_.size());
    Vector3 p = transform.localPosition(), s = transform.localScale();
    Quaternion q = transform.localRotation();
    rest_.insert(rest_.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z});
    rotationSlots_.push_back(slot + 3);
    rotationChannel_.insert(rotationChannel_.end(), {0, 0, 0, 1, 1, 1, 1, 0, 0, 0});
    transforms_.push_back(TransformTarget{ObjectRef<Transform>(&transform), slot, 0, transform.localEulerAngles()});
    return static_cast<int>(transforms_.size() - 1);
}

void AnimationBinding::bind(GameObject& root, const std::vector<const AnimationClip*>& clips) {
    root_ = &root;
    transforms_.clear();
    fields_.clear();
    clips_.clear();
    rotationSlots_.clear();
    rotationChannel_.clear();
    rest_.clear();
    for (const AnimationClip* clip : clips) {
        // Added before the null test, so a null clip keeps an empty entry and the indices still
        // match the caller's list.
        BoundClip& bound = clips_.emplace_back();
        if (!clip) continue;
        for (const ClipCurve& curve : clip->curves()) {
            Transform* transform = root.transform()->find(curve.path);
            if (!transform) {
                log::warn("animation clip {}: no object at \"{}\" below {}", clip->name(), curve.path, root.name());
                continue;
            }
            if (curve.property == AnimatedProperty::Field) {
                const ComponentType* type = ComponentRegistry::instance().find(curve.componentType);
                Component* component = type ? transform->gameObject()->getComponent(curve.componentType) : nullptr;
                int element = -1;
                const FieldInfo* field = type ? floatField(*type, curve.field, element) : nullptr;
                auto* channels = dynamic_cast<AnimatedChannels*>(component);
                int channel = -1;
                // A registered field takes precedence; the run-time channel is asked only when
                // there is none.
                if (!field && channels) channel = channels->animatedChannel(curve.field);
                if (!component || (!field && channel < 0)) {
                    log::warn("animation clip {}: no float field {}.{} at \"{}\" below {}", clip->name(),
                              curve.componentType, curve.field, curve.path, root.name());
                    continue;
                }
                // Two curves share a slot only if component, field, element and channel all agree,
                // so "color.r" and "color.a" get separate slots.
                auto known = std::find_if(fields_.begin(), fields_.end(), [&](const FieldTarget& t) {
                    return t.component.get() == component && t.field == field && t.element == element &&
                           t.channel == channel;
                });
                int slot;
                if (known != fields_.end()) {
                    slot = known->slot;
                } else {
                    slot = static_cast<int>(rest_.size());
                    FieldTarget target{ObjectRef<Component>(component), field, element, field ? nullptr : channels,
                                       channel, slot};
                    rest_.push_back(target.read());
                    rotationChannel_.push_back(0);
                    fields_.push_back(target);
                }
                bound.tracks.push_back(Track{&curve.curve, slot});
                continue;
            }
            int index = transformTarget(*transform);
            // Taken after transformTarget(), which may grow the vector and move its elements; an
            // index, not this reference, is what gets stored.
            TransformTarget& target = transforms_[index];
            // The range tests below rely on the enumerators standing in the order position, Euler,
            // rotation, scale, with the axes of each in sequence. The position offset uses the
            // value itself, so PositionX has to be 0.
            int p = static_cast<int>(curve.property);
            if (curve.property <= AnimatedProperty::PositionZ) {
                target.mask |= AnimPosition;
                bound.tracks.push_back(Track{&curve.curve, target.slot + p});
            } else if (curve.property <= AnimatedProperty::EulerZ) {
                target.mask |= AnimRotation;
                // A quaternion needs all three angles at once, so the clip's Euler curves for one
                // transform are gathered in a single entry and evaluated together in sample().
                auto euler = std::find_if(bound.eulers.begin(), bound.eulers.end(),
                                          [&](const EulerTrack& e) { return e.target == index; });
                if (euler == bound.eulers.end())
                    euler = bound.eulers.insert(bound.eulers.end(), EulerTrack{{nullptr, nullptr, nullptr}, index});
                euler->axes[p - static_cast<int>(AnimatedProperty::EulerX)] = &curve.curve;
            } else if (curve.property <= AnimatedProperty::RotationW) {
                target.mask |= AnimRotation;
                bound.tracks.push_back(Track{&curve.curve, target.slot + 3 + p - static_cast<int>(AnimatedProperty::RotationX)});
                // Up to four component curves lead here, but the rotation is listed once per clip
                // so it is normalised once.
                if (std::find(bound.quaternionSlots.begin(), bound.quaternionSlots.end(), target.slot + 3) ==
                    bound.quaternionSlots.end())
                    bound.quaternionSlots.push_back(target.slot + 3);
            } else {
                target.mask |= AnimScale;
                bound.tracks.push_back(Track{&curve.curve, target.slot + 7 + p - static_cast<int>(AnimatedProperty::ScaleX)});
            }
        }
    }
}

// Overwrites all of `out`, which must already hold channelCount() floats because the copy does not
// resize it.
void AnimationBinding::sample(int clip, float time, Pose& out) const {
    const BoundClip& bound = clips_[clip];
    // Starting from rest keeps the previous contents of `out` from leaking into channels this clip
    // does not drive.
    std::copy(rest_.begin(), rest_.end(), out.begin());
    for (const Track& track : bound.tracks) out[track.slot] = track.curve->evaluate(time);
    // Runs after the plain tracks, so where a clip has both Euler and quaternion curves for one
    // transform, the Euler result replaces the other.
    for (const EulerTrack& euler : bound.eulers) {
        const TransformTarget& target = transforms_[euler.target];
        Vector3 degrees{euler.axes[0] ? euler.axes[0]->evaluate(time) : target.restEuler.x,
                        euler.axes[1] ? euler.axes[1]->evaluate(time) : target.restEuler.y,
                        euler.axes[2] ? euler.axes[2]->evaluate(time) : target.restEuler.z};
        Quaternion q = Quaternion::euler(degrees);
        float* r = &out[target.slot + 3];
        r[0] = q.x, r[1] = q.y, r[2] = q.z, r[3] = q.w;
    }
    // Components evaluated separately do not keep unit length: halfway on a straight line from
    // (0,0,0,1) to (0,0,1,0) lies (0,0,0.5,0.5), with length about 0.71.
    for (int slot : bound.quaternionSlots) {
        float* r = &out[slot];
        Quaternion q = Quaternion{r[0], r[1], r[2], r[3]}.normalized();
        r[0] = q.x, r[1] = q.y, r[2] = q.z, r[3] = q.w;
    }
}

namespace {

Quaternion readRotation(const float* r) { return {r[0], r[1], r[2], r[3]}; }
void writeRotation(float* r, Quaternion q) { r[0] = q.x, r[1] = q.y, r[2] = q.z, r[3] = q.w; }

// The shorter way between two rotations: b or -b, whichever lies nearer a.
Quaternion nearest(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so flipping the sign changes only the path taken between the
    // two.
    return Quaternion::dot(a, b) < 0 ? Quaternion{-b.x, -b.y, -b.z, -b.w} : b;
}

Quaternion nlerp(Quaternion a, Quaternion b, float t) {
    b = nearest(a, b);
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

}  // namespace

// Weights outside 0 to 1 act as the nearer end. With 2 in `out`, 6 in `pose` and weight 0.25, a
// plain channel becomes 3.
void AnimationBinding::blend(Pose& out, const Pose& pose, float weight) const {
    if (weight <= 0) return;
    if (weight >= 1) {
        std::copy(pose.begin(), pose.end(), out.begin());
        return;
    }
    // Rotation channels are left out here because their four floats must be mixed together, in the
    // loop below.
    for (size_t i = 0; i < out.size(); ++i)
        if (!rotationChannel_[i]) out[i] += (pose[i] - out[i]) * weight;
    for (int slot : rotationSlots_)
        writeRotation(&out[slot], nlerp(readRotation(&out[slot]), readRotation(&pose[slot]), weight));
}

// Plain channels go on growing with weights above 1, while rotations stop at the full difference.
// With rest 1, pose 3 and weight 0.5, a plain channel gains 1.
void AnimationBinding::addDifference(Pose& out, const Pose& pose, float weight) const {
    if (weight <= 0) return;
    for (size_t i = 0; i < out.size(); ++i)
        if (!rotationChannel_[i]) out[i] += (pose[i] - rest_[i]) * weight;
    for (int slot : rotationSlots_) {
        // The difference is expressed in the rest rotation's own frame, hence the multiplication
        // on the right below: if `out` is at rest and the weight is 1, the result is the pose's
        // rotation.
        Quaternion delta = readRotation(&rest_[slot]).inverse() * readRotation(&pose[slot]);
        writeRotation(&out[slot],
                      (readRotation(&out[slot]) * nlerp(Quaternion::identity(), delta, std::min(weight, 1.0f))).normalized());
    }
}

// Adds without taking anything away from `out`, so a weighted average needs a sum that starts at
// zero and weights that total 1: 2 at 0.25 and 6 at 0.75 give 5.
void AnimationBinding::accumulate(Pose& out, const Pose& pose, float weight) const {
    if (weight <= 0) return;
    for (size_t i = 0; i < out.size(); ++i)
        if (!rotationChannel_[i]) out[i] += pose[i] * weight;
    for (int slot : rotationSlots_) {
        // A rotation on the far side of rest counts as its negation, so sums do not cancel out.
        float sign = Quaternion::dot(readRotation(&rest_[slot]), readRotation(&pose[slot])) < 0 ? -weight : weight;
        for (int k = 0; k < 4; ++k) out[slot + k] += pose[slot + k] * sign;
    }
}

void AnimationBinding::normalizeRotations(Pose& pose) const {
    for (int slot : rotationSlots_) writeRotation(&pose[slot], readRotation(&pose[slot]).normalized());
}

// The mask keeps undriven parts out of the scene: a transform with only position curves keeps
// whatever rotation and scale it has now, although the pose holds rest values for them.
void AnimationBinding::apply(const Pose& pose) const {
    for (const TransformTarget& target : transforms_) {
        Transform* transform = target.transform.get();
        if (!transform) continue;
        const float* v = &pose[target.slot];
        if (target.mask & AnimPosition) transform->setLocalPosition({v[0], v[1], v[2]});
        if (target.mask & AnimRotation) transform->setLocalRotation({v[3], v[4], v[5], v[6]});
        if (target.mask & AnimScale) transform->setLocalScale({v[7], v[8], v[9]});
    }
    for (const FieldTarget& target : fields_) target.write(pose[target.slot]);
}

void fireClipEvents(const AnimationClip& clip, AnimationWrapMode mode, GameObject& target, float from, float to) {
    const std::vector<ClipEvent>& events = clip.events();
    float length = clip.length();
    // Written as a negation so that a NaN time also returns here, along with an empty or reversed
    // interval.
    if (events.empty() || !(to > from)) return;
    bool repeats = mode == AnimationWrapMode::Loop || mode == AnimationWrapMode::PingPong;
    // Without repetition the playing time compares directly with the event times. A clip of zero
    // length also goes this way, which avoids dividing by it below.
    if (!repeats || length <= 0) {
        for (const ClipEvent& e : events)
            if (e.time >= from && e.time < to) target.sendMessage(e.method, e.argument);
        return;
    }
    // Pass numbers count from 0: with length 2, going from 1.5 to 4.5 gives first 0 and last 2, so
    // three passes are looked at.
    double first = std::floor(static_cast<double>(from) / length), last = std::floor(static_cast<double>(to) / length);
    // A frame that spans more passes than a frame could show (a huge speed) fires the last ones
    // only; counted in steps, since ++ cannot move a double that large.
    int passes = static_cast<int>(std::min(last - first + 1, static_cast<double>(kMaxEventPassesPerFrame)));
    for (int k = 0; k < passes; ++k) {
        // Counts up to the last pass, oldest first; with last 2 and three passes this yields 0, 1,
        // 2.
        double pass = last - (passes - 1 - k);
        double start = pass * length;
        // Odd passes of a ping-pong run backwards: with length 2, an event at 0.5 is met in pass 1
        // at 2 + (2 - 0.5) = 3.5.
        bool backwards = mode == AnimationWrapMode::PingPong && std::fmod(pass, 2.0) != 0;
        for (size_t i = 0; i < events.size(); ++i) {
            // A backward pass of a ping-pong meets the events in reverse order.
            const ClipEvent& e = backwards ? events[events.size() - 1 - i] : events[i];
            double at = start + (backwards ? length - e.time : e.time);
            // Trims the partly covered first and last passes. In a loop of length 2 from 1.5 to
            // 4.5, an event at 0.5 falls at 0.5, 2.5 and 4.5; only 2.5 fires, and 4.5 is left for
            // a next interval that starts there.
            if (at >= from && at < to) target.sendMessage(e.method, e.argument);
        }
    }
}

}  // namespace engine
