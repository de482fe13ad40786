#pragma once
// The targets that a set of clips animates below one object, resolved once: transforms found by
// path, and float fields found through the component registry or, for names known only at run
// time, through the component's AnimatedChannels. A pose is one float per channel
// (position 3, rotation 4, scale 3 for each transform; 1 for each field); clips sample into poses,
// poses blend, and the result is written into the targets. Nothing here looks up a name or
// allocates after bind().
#include "engine/anim/AnimationClip.h"
#include "engine/scene/ComponentRegistry.h"

#include <string>
#include <vector>

namespace engine {

class AnimatedChannels;
class GameObject;
class Transform;

using Pose = std::vector<float>;

class AnimationBinding {
public:
    // Binds `clips` below `root`. A curve whose path, component or field is missing is logged
    // once (naming the clip) and left out. Clips may repeat; the index of a clip in the list is
    // its index in sample().
    void bind(GameObject& root, const std::vector<const AnimationClip*>& clips);
    bool bound() const { return root_ != nullptr; }
    GameObject* root() const { return root_; }
    int clipCount() const { return static_cast<int>(clips_.size()); }
    size_t channelCount() const { return rest_.size(); }

    // The values the targets had when bound; channels a clip does not animate keep them.
    const Pose& rest() const { return rest_; }
    Pose makePose() const { return rest_; }

    // Clip `clip` at its own time `time` (already wrapped) into `out`.
    void sample(int clip, float time, Pose& out) const;
    // out = out + (pose - out) x weight, rotations nlerped.
    void blend(Pose& out, const Pose& pose, float weight) const;
    // out += (pose - rest) x weight, rotations as the weighted rotation from rest.
    void addDifference(Pose& out, const Pose& pose, float weight) const;
    // out += pose x weight with rotations aligned to rest; finish with normalizeRotations().
    void accumulate(Pose& out, const Pose& pose, float weight) const;
    void normalizeRotations(Pose& pose) const;
    // Writes the animated channels of `pose` into the targets that still live.
    void apply(const Pose& pose) const;

private:
    enum Mask : unsigned { AnimPosition = 1, AnimRotation = 2, AnimScale = 4 };
    struct TransformTarget {
        ObjectRef<Transform> transform;
        int slot;  // position at slot, rotation at slot + 3, scale at slot + 7
        unsigned mask;
        Vector3 restEuler;
    };
    struct FieldTarget {
        ObjectRef<Component> component;
        const FieldInfo* field;  // null: the component's AnimatedChannels channel
        int element;             // -1: the float field itself; else an element of a colour or vector field
        AnimatedChannels* channels;  // the component's, when it is a channel; lives as long as it
        int channel;
        int slot;
        float read() const;
        void write(float value) const;
    };
    // The registered field a curve's field name drives: a float field ("alpha"), or one element
    // of a vector or colour field ("color.a", "offset.y"), its index in `element`. Null for none.
    static const FieldInfo* floatField(const ComponentType& type, std::string_view name, int& element);
    struct Track {
        const AnimationCurve* curve;
        int slot;
    };
    struct EulerTrack {
        const AnimationCurve* axes[3];  // null: the axis keeps its value at rest
        int target;                     // index in transforms_
    };
    struct BoundClip {
        std::vector<Track> tracks;
        std::vector<EulerTrack> eulers;
        std::vector<int> quaternionSlots;  // rotations driven component-wise, normalised after sampling
    };
    int transformTarget(Transform& transform);

    GameObject* root_ = nullptr;
    std::vector<TransformTarget> transforms_;
    std::vector<FieldTarget> fields_;
    std::vector<BoundClip> clips_;
    std::vector<int> rotationSlots_;
    std::vector<char> rotationChannel_;  // per channel: part of a rotation
    Pose rest_;
};

// Fires the events of `clip` (played in wrap mode `mode`) met while its playing time went from `from` to `to` (seconds,
// unwrapped, from <= to): each event once per pass of the clip, including passes a long frame
// skipped over, on the components of `target` by name. An event at time t fires in the frame
// whose interval [from, to) holds it. A frame fires the events of at most the last
// kMaxEventPassesPerFrame passes it spans.
inline constexpr int kMaxEventPassesPerFrame = 64;
void fireClipEvents(const AnimationClip& clip, AnimationWrapMode mode, GameObject& target, float from, float to);
inline void fireClipEvents(const AnimationClip& clip, GameObject& target, float from, float to) {
    fireClipEvents(clip, clip.wrapMode, target, from, to);
}

}  // namespace engine
