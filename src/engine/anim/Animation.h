#pragma once
// Legacy animation: clips on an object by name, each with a state (time, speed, weight,
// enabled, wrap mode, layer, blend mode). Playing, cross-fading and blending change the states'
// weights (fading over time); queued plays start when the others complete. Each frame the
// enabled states blend into one pose: higher layers take their weight first, the lower ones get
// what is left, the rest pose fills the remainder, and additive states add on top.
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

enum class PlayMode { StopSameLayer, StopAll };
enum class QueueMode { CompleteOthers, PlayNow };
enum class AnimationBlendMode { Blend, Additive };

class Animation;

class AnimationState : public Object {
public:
    AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, int clipIndex);

    const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
    float length() const { return clip_->length(); }
    float normalizedTime() const { return length() > 0 ? time / length() : 0; }
    void setNormalizedTime(float t) { time = t * length(); }

    float time = 0;  // seconds played, speeds applied
    float speed = 1;
    float weight = 0;
    bool enabled = false;
    AnimationWrapMode wrapMode;
    int layer = 0;
    AnimationBlendMode blendMode = AnimationBlendMode::Blend;

private:
    friend class Animation;
    std::shared_ptr<AnimationClip> clip_;
    int clipIndex_;               // in the Animation's binding
    float targetWeight_ = 0;
    float fadeRate_ = 0;          // weight per second towards targetWeight_; 0: no fade
    bool stopWhenFaded_ = false;
    bool queuedClone_ = false;    // made by playQueued; removed when it stops
};

class Animation : public Component, public AnimationPlayer {
    QM_COMPONENT(Animation)
public:
    Animation();
    ~Animation() override;

    // Adds (or replaces) a clip under `name` (the clip's name when empty).
    void addClip(std::shared_ptr<AnimationClip> clip, std::string name = {});
    void removeClip(std::string_view name);
    int clipCount() const { return static_cast<int>(clips_.size()); }
    // The state of a clip or of a queued copy; null (logged once per name) when there is none.
    AnimationState* state(std::string_view name);
    const std::vector<std::shared_ptr<AnimationState>>& states() const { return states_; }

    // The default clip, played by play() and, with playAutomatically, when enabled.
    std::shared_ptr<AnimationClip> clip;
    bool playAutomatically = true;
    // Given to states of clips added later; Once/Loop/PingPong/ClampForever (the clip's own when unset).
    bool hasWrapMode() const { return hasWrapMode_; }
    AnimationWrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(AnimationWrapMode mode);

    // Template fields: clips by name (see AnimationAssets), the first being the default clip.
    const std::vector<std::string>& clipNames() const { return clipNames_; }
    void setClipNames(std::vector<std::string> names);

    bool play(PlayMode mode = PlayMode::StopSameLayer);
    bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    void crossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    void blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
    // CompleteOthers: a copy of the state starts once nothing else plays; PlayNow: at once.
    AnimationState* playQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers,
                               PlayMode mode = PlayMode::StopSameLayer);
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    // Writes the pose of the states as they are, without moving time.
    void sample();

    void advanceAnimation(float deltaSeconds) override;

protected:
    void onEnable() override;
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }

private:
    AnimationState* find(std::string_view name) const;
    AnimationState* findOrReport(std::string_view name);
    void bindIfNeeded();
    void stopState(AnimationState& state);
    void startState(AnimationState& state, PlayMode mode, float fadeLength);
    void fadeTo(AnimationState& state, float target, float fadeLength, bool stopWhenFaded);
    bool completed(const AnimationState& state) const;
    void startQueued();
    void writePose();

    std::vector<std::shared_ptr<AnimationState>> states_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;  // one per clip index of the binding
    std::vector<AnimationState*> queue_;                  // clones waiting for the others to complete
    std::vector<std::string> clipNames_;
    bool hasWrapMode_ = false;
    AnimationWrapMode wrapMode_ = AnimationWrapMode::Once;
    AnimationBinding binding_;
    bool bindingStale_ = true;
    Pose pose_, sampled_;
    mutable std::unordered_set<std::string> reported_;
};

}  // namespace engine
