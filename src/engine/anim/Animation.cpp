/*
 * Plays named clips on an object and mixes the enabled ones into one pose. Each added clip takes a
 * slot in clips_ and gets a state in states_; playing, fading and queueing work on those states.
 * advanceAnimation then moves the times, fires events, applies fades, writes the pose through
 * binding_ and ends finished states. A new clip marks the binding stale, and bindIfNeeded rebuilds
 * it before the clip is sampled. queue_ holds raw pointers to states that states_ owns, so an
 * entry must leave queue_ before its state is erased.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimationAssets.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

// wrapMode reads the parameter `clip` before clip_ takes it over, so the class has to declare
// wrapMode ahead of clip_. The clip must not be null.
AnimationState::AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, int clipIndex)
    : Object(std::move(name)), wrapMode(clip->wrapMode), clip_(std::move(clip)), clipIndex_(clipIndex) {}

Animation::Animation() = default;

Animation::~Animation() { AnimationSystem::withdraw(*this); }

void Animation::onEnable() {
    AnimationSystem::enlist(*this);
    // States that were enabled when the component was disabled carry on where they stood; the
    // default clip starts only when nothing is enabled.
    if (playAutomatically && clip && !isPlaying()) play();
}

void Animation::onDisable() { AnimationSystem::withdraw(*this); }

void Animation::setWrapMode(AnimationWrapMode mode) {
    wrapMode_ = mode;
    hasWrapMode_ = true;
}

void Animation::addClip(std::shared_ptr<AnimationClip> added, std::string name) {
    if (!added) return;
    if (name.empty()) name = added->name();
    removeClip(name);
    // The index is the clip's slot in clips_, the order in which bindIfNeeded hands the clips to
    // the binding, so clips_ must not be reordered or shrunk while states refer to it.
    int index = static_cast<int>(clips_.size());
    clips_.push_back(added);
    auto state = std::make_shared<AnimationState>(name, added, index);
    if (hasWrapMode_) state->wrapMode = wrapMode_;
    states_.push_back(std::move(state));
    if (!clip) clip = std::move(added);
    bindingStale_ = true;
}

void Animation::removeClip(std::string_view name) {
    auto it = std::find_if(states_.begin(), states_.end(),
                           [&](const auto& s) { return !s->queuedClone_ && s->name() == name; });
    if (it == states_.end()) return;
    // Held here because erasing the state would drop the pointer the comparisons need. Every state
    // of this clip goes, also those added under another name.
    std::shared_ptr<AnimationClip> removed = (*it)->clip_;
    // Queued copies of the clip go with it; the clip's slot in the binding stays until rebinding.
    std::erase_if(queue_, [&](AnimationState* s) { return s->clip_ == removed; });
    std::erase_if(states_, [&](const auto& s) { return s->clip_ == removed; });
}

void Animation::setClipNames(std::vector<std::string> names) {
    for (const std::string& name : names) {
        if (auto found = AnimationAssets::clipFinder()(name))
            addClip(std::move(found), name);
        else
            log::error("Animation: no animation clip \"{}\"", name);
    }
    // addClip fills `clip` only when it is unset, so the first name is made the default here, if
    // it was found.
    if (!names.empty())
        if (AnimationState* first = find(names.front())) clip = first->clip_;
    clipNames_ = std::move(names);
}

AnimationState* Animation::find(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

AnimationState* Animation::state(std::string_view name) { return findOrReport(name); }

AnimationState* Animation::findOrReport(std::string_view name) {
    AnimationState* found = find(name);
    // insert reports a new entry only the first time, so a name asked for every frame is logged
    // once.
    if (!found && reported_.insert(std::string(name)).second)
        log::warn("Animation on {}: no clip \"{}\"", gameObject() ? gameObject()->name() : std::string("(no object)"), name);
    return found;
}

void Animation::bindIfNeeded() {
    // Without an object the binding stays stale and the next call tries again.
    if (!bindingStale_ || !gameObject()) return;
    std::vector<const AnimationClip*> clips;
    for (const auto& c : clips_) clips.push_back(c.get());
    binding_.bind(*gameObject(), clips);
    pose_ = binding_.makePose();
    sampled_ = binding_.makePose();
    bindingStale_ = false;
}

void Animation::stopState(AnimationState& state) {
    state.enabled = false;
    state.time = 0;
    state.weight = 0;
    state.targetWeight_ = 0;
    state.fadeRate_ = 0;
    state.stopWhenFaded_ = false;
}

void Animation::fadeTo(AnimationState& state, float target, float fadeLength, bool stopWhenFaded) {
    state.targetWeight_ = target;
    state.stopWhenFaded_ = stopWhenFaded;
    if (fadeLength <= 0) {
        state.weight = target;
        state.fadeRate_ = 0;
        if (stopWhenFaded && target <= 0) stopState(state);
    } else {
        // A magnitude in weight per second; advanceAnimation picks the direction. From weight 0.5
        // to 0 in 0.25 seconds the rate is 2, so the fade takes its full length from wherever it
        // starts.
        state.fadeRate_ = std::fabs(target - state.weight) / fadeLength;
    }
}

void Animation::startState(AnimationState& state, PlayMode mode, float fadeLength) {
    for (const auto& other : states_)
        if (other.get() != &state && other->enabled && (mode == PlayMode::StopAll || other->layer == state.layer))
            fadeTo(*other, 0, fadeLength, true);
    // A running state keeps its time, so playing it again does not rewind it.
    if (!state.enabled) state.time = 0;
    state.enabled = true;
    fadeTo(state, 1, fadeLength, false);
    // Copies that have finished their turn are dropped once another state takes over.
    std::erase_if(states_, [&](const auto& s) { return s->queuedClone_ && !s->enabled && s.get() != &state &&
                                                       std::find(queue_.begin(), queue_.end(), s.get()) == queue_.end(); });
}

bool Animation::play(PlayMode mode) {
    if (!clip) return false;
    for (const auto& s : states_)
        if (s->clip_ == clip && !s->queuedClone_) return play(s->name(), mode);
    return false;
}

bool Animation::play(std::string_view name, PlayMode mode) {
    AnimationState* s = findOrReport(name);
    if (!s) return false;
    bindIfNeeded();
    startState(*s, mode, 0);
    return true;
}

void Animation::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
    if (AnimationState* s = findOrReport(name)) {
        bindIfNeeded();
        startState(*s, mode, fadeLength);
    }
}

// Leaves the other states alone. At a target of 0 the state stays enabled and still counts as
// playing.
void Animation::blend(std::string_view name, float targetWeight, float fadeLength) {
    if (AnimationState* s = findOrReport(name)) {
        bindIfNeeded();
        if (!s->enabled) {
            s->enabled = true;
            s->time = 0;
        }
        fadeTo(*s, targetWeight, fadeLength, false);
    }
}

AnimationState* Animation::playQueued(std::string_view name, QueueMode queue, PlayMode mode) {
    AnimationState* original = findOrReport(name);
    if (!original) return nullptr;
    bindIfNeeded();
    // The copy has its own time and weight, so a clip can wait in the queue behind itself; it
    // shares the original's clip slot and needs no rebinding.
    auto copy = std::make_shared<AnimationState>(std::string(name) + " - Queued Clone", original->clip_,
                                                 original->clipIndex_);
    copy->speed = original->speed;
    copy->wrapMode = original->wrapMode;
    copy->layer = original->layer;
    copy->blendMode = original->blendMode;
    copy->queuedClone_ = true;
    AnimationState* raw = copy.get();
    states_.push_back(std::move(copy));
    if (queue == QueueMode::PlayNow || (!isPlaying() && queue_.empty()))
        startState(*raw, mode, 0);
    else
        queue_.push_back(raw);
    return raw;
}

void Animation::stop() {
    for (const auto& s : states_) stopState(*s);
    queue_.clear();
    std::erase_if(states_, [](const auto& s) { return s->queuedClone_; });
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = findOrReport(name)) stopState(*s);
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::isPlaying(std::string_view name) const {
    AnimationState* s = find(name);
    return s && s->enabled;
}

// Only the Once mode ends by itself; a state in another mode runs until something stops it or
// fades it out.
bool Animation::completed(const AnimationState& state) const {
    return state.wrapMode == AnimationWrapMode::Once && state.time >= state.length();
}

void Animation::startQueued() {
    if (queue_.empty() || isPlaying()) return;
    AnimationState* next = queue_.front();
    queue_.erase(queue_.begin());
    startState(*next, PlayMode::StopSameLayer, 0);
}

void Animation::advanceAnimation(float deltaSeconds) {
    if (bindingStale_) bindIfNeeded();
    if (!binding_.bound()) return;
    GameObject& object = *gameObject();
    bool any = false;
    // Walks by index, because an event's method may add or remove states and so invalidate an
    // iterator.
    for (size_t i = 0; i < states_.size(); ++i) {
        // Held for the step: an event's method may stop or remove states.
        std::shared_ptr<AnimationState> held = states_[i];
        AnimationState& s = *held;
        if (!s.enabled) continue;
        any = true;
        float before = s.time;
        s.time += deltaSeconds * s.speed;
        fireClipEvents(*s.clip_, s.wrapMode, object, before, s.time);
        if (bindingStale_) return;  // a clip was added meanwhile: the next frame binds again
        if (s.fadeRate_ > 0) {
            float step = s.fadeRate_ * deltaSeconds;
            // Clamping to the target makes the equality test below exact, whatever the step.
            s.weight = s.weight < s.targetWeight_ ? std::min(s.weight + step, s.targetWeight_)
                                                  : std::max(s.weight - step, s.targetWeight_);
            if (s.weight == s.targetWeight_) {
                s.fadeRate_ = 0;
                if (s.stopWhenFaded_ && s.weight <= 0) stopState(s);
            }
        }
    }
    // Nothing was enabled, so no pose is written; a queued state started here first shows in the
    // next step.
    if (!any) {
        startQueued();
        return;
    }
    writePose();
    // A state played once ends after its last frame has been shown.
    for (const auto& s : states_)
        if (s->enabled && completed(*s)) stopState(*s);
    startQueued();
}

void Animation::sample() {
    bindIfNeeded();
    if (binding_.bound()) writePose();
}

void Animation::writePose() {
    // Weighted sum of the blended states, layer by layer from the highest.
    std::fill(pose_.begin(), pose_.end(), 0.0f);
    float remaining = 1;
    int above = INT_MAX;
    for (;;) {
        int layer = INT_MIN;
        for (const auto& s : states_)
            if (s->enabled && s->blendMode == AnimationBlendMode::Blend && s->layer < above) layer = std::max(layer, s->layer);
        if (layer == INT_MIN || remaining <= 0) break;
        float sum = 0;
        for (const auto& s : states_)
            if (s->enabled && s->blendMode == AnimationBlendMode::Blend && s->layer == layer) sum += std::max(s->weight, 0.0f);
        // With weight 0.25 on layer 1, layer 0 has 0.75 left; weights 1 and 0.5 there add up to
        // 1.5, so the scale is 0.5 and they count as 0.5 and 0.25. A sum of 0 takes the other
        // branch and is never divided by.
        float scale = sum > remaining ? remaining / sum : 1;
        for (const auto& s : states_) {
            if (!s->enabled || s->blendMode != AnimationBlendMode::Blend || s->layer != layer || s->weight <= 0) continue;
            binding_.sample(s->clipIndex_, s->clip_->wrapTime(s->time, s->wrapMode), sampled_);
            binding_.accumulate(pose_, sampled_, s->weight * scale);
        }
        remaining -= sum * scale;
        above = layer;
    }
    // What no state claimed goes to the rest pose: a single clip at weight 0.3 gives 0.3 clip and
    // 0.7 rest.
    binding_.accumulate(pose_, binding_.rest(), std::max(remaining, 0.0f));
    // Weighted sums of rotations are not of unit length, so they are normalized before additive
    // states build on them.
    binding_.normalizeRotations(pose_);
    // Additive states go on top of the finished blend at their own weight, regardless of layer and
    // of `remaining`.
    for (const auto& s : states_) {
        if (!s->enabled || s->blendMode != AnimationBlendMode::Additive || s->weight <= 0) continue;
        binding_.sample(s->clipIndex_, s->clip_->wrapTime(s->time, s->wrapMode), sampled_);
        binding_.addDifference(pose_, sampled_, s->weight);
    }
    binding_.apply(pose_);
}

}  // namespace engine
