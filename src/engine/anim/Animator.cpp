/*
 * Plays an animator controller on an object: each layer runs a current state and, during a fade, a
 * next one, and their poses are mixed into a single pose for the object. Setting a controller
 * flattens the states of all layers into one clip list whose indexes the binding shares; binding
 * waits until there is a game object. Play calls and parameter setters only change times and
 * values. The per-frame advance then moves every layer, fires events and takes transitions before
 * it samples, blends and writes the pose.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationAssets.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace engine {

Animator::Animator() = default;

// The animation system holds plain pointers, so an animator must not stay listed after its end.
// Withdrawing one that is no longer listed does nothing.
Animator::~Animator() { AnimationSystem::withdraw(*this); }

void Animator::onEnable() {
    // May do nothing yet, for instance without a controller; advanceAnimation tries again on each
    // call.
    ensureBound();
    AnimationSystem::enlist(*this);
}

void Animator::onDisable() { AnimationSystem::withdraw(*this); }

// Everything derived from the previous controller is dropped first, so passing null leaves an
// animator without layers or values. The stored name goes too, and setControllerName puts it back
// afterwards.
void Animator::setController(std::shared_ptr<AnimatorController> controller) {
    controllerName_.clear();
    binding_ = AnimationBinding();
    // Also stops an advanceAnimation that is still running when an event's method calls this:
    // comparing controller pointers would miss the same controller being set again.
    bindingStale_ = true;
    layers_.clear();
    layerClipBase_.clear();
    clips_.clear();
    values_.clear();
    controller_ = std::move(controller);
    if (!controller_) return;
    // All layers are checked before any is set up, so a refused controller leaves nothing half
    // built. A layer without states would give run.current nothing to index. The message uses the
    // layer's name, so it is logged before the controller is released.
    for (const AnimatorLayer& layer : controller_->layers) {
        if (layer.states.empty()) {
            log::error("Animator: controller {}: layer {} has no states", controller_->name(), layer.name);
            controller_ = nullptr;
            return;
        }
    }
    for (const AnimatorLayer& layer : controller_->layers) {
        // Index of the layer's first clip in the flat list. With layers of 3 and 2 states the
        // bases are 0 and 3, so state 1 of the second layer uses clip 4.
        layerClipBase_.push_back(static_cast<int>(clips_.size()));
        for (const AnimatorState& state : layer.states) {
            std::shared_ptr<AnimationClip> clip = state.clip;
            if (!clip && !state.clipName.empty()) {
                clip = AnimationAssets::clipFinder()(state.clipName);
                if (!clip)
                    log::error("Animator: controller {}: no animation clip \"{}\" for state {}", controller_->name(),
                               state.clipName, state.name);
            }
            // Pushed even when null, or the clips of all later states would shift away from their
            // indexes.
            clips_.push_back(std::move(clip));
        }
        LayerRun& run = layers_.emplace_back();
        // A default state out of range moves to the nearest valid one: with 3 states, 7 becomes 2
        // and -1 becomes 0.
        run.current = std::clamp(layer.defaultState, 0, static_cast<int>(layer.states.size()) - 1);
        run.weight = layer.weight;
    }
    // Values run parallel to the controller's parameters, so one index serves both. Every type is
    // stored as a double, with 1 and 0 for bools and triggers.
    for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
}

void Animator::setControllerName(std::string name) {
    std::shared_ptr<AnimatorController> controller;
    if (!name.empty()) {
        controller = AnimationAssets::controllerFinder()(name);
        if (!controller) log::error("Animator: no animator controller \"{}\"", name);
    }
    setController(std::move(controller));
    // Set after setController, which clears it, and kept even when no controller of that name was
    // found.
    controllerName_ = std::move(name);
}

void Animator::ensureBound() {
    // Bound when first needed with the object in place: a template sets the controller before it
    // makes the object's children.
    if (!bindingStale_ || !controller_ || !gameObject()) return;
    // Keeps the order and the nulls of clips_, so the indexes later given to sample match
    // layerClipBase_ plus the state. Ownership stays with clips_.
    std::vector<const AnimationClip*> clips;
    for (const auto& clip : clips_) clips.push_back(clip.get());
    binding_.bind(*gameObject(), clips);
    // Poses are made by the binding, so this has to follow bind.
    pose_ = binding_.makePose();
    for (LayerRun& run : layers_) {
        run.pose = binding_.makePose();
        run.nextPose = binding_.makePose();
    }
    bindingStale_ = false;
}

// Does no range check: layer and state must be valid. The result is null for a state whose clip is
// absent or was not found.
const AnimationClip* Animator::clipOf(int layer, int state) const {
    return clips_[layerClipBase_[layer] + state].get();
}

// The state's own wrap mode wins, then the clip's, then Once.
AnimationWrapMode Animator::wrapModeOf(int layer, int state) const {
    const AnimatorState& s = controller_->layers[layer].states[state];
    const AnimationClip* clip = clipOf(layer, state);
    return s.wrapMode.value_or(clip ? clip->wrapMode : AnimationWrapMode::Once);
}

// The result is above 0 in every case, so callers divide by it without a check.
float Animator::stateLength(int layer, int state) const {
    // A state without a clip (or with a clip of no length) lasts one second, so exit times work.
    const AnimationClip* clip = clipOf(layer, state);
    return clip && clip->length() > 0 ? clip->length() : 1.0f;
}

// The message is its own key in the set, so a setter called each frame with a wrong name logs one
// line for this animator, not one per frame.
void Animator::reportOnce(std::string what) const {
    if (reported_.insert(what).second)
        log::warn("Animator on {}: {}", gameObject() ? gameObject()->name() : std::string("(no object)"), what);
}

// A parameter of another type counts as missing, so setFloat on an Int parameter changes nothing
// and is reported. Without a controller the index is -1, and the test stops before the controller
// is dereferenced.
int Animator::parameter(std::string_view name, AnimatorParameterType type) const {
    int index = controller_ ? controller_->findParameter(name) : -1;
    if (index < 0 || controller_->parameters[index].type != type) {
        reportOnce("no parameter \"" + std::string(name) + "\" of that type");
        return -1;
    }
    return index;
}

int Animator::parameter(int hash, AnimatorParameterType type) const {
    int index = controller_ ? controller_->findParameter(hash) : -1;
    if (index < 0 || controller_->parameters[index].type != type) {
        reportOnce("no parameter with id " + std::to_string(hash) + " of that type");
        return -1;
    }
    return index;
}

// Ignores the -1 that parameter returns for an unknown name or id.
void Animator::setValue(int index, double value) {
    if (index >= 0 && index < static_cast<int>(values_.size())) values_[index] = value;
}

void Animator::setFloat(std::string_view name, float v) { setValue(parameter(name, AnimatorParameterType::Float), v); }
void Animator::setFloat(int id, float v) { setValue(parameter(id, AnimatorParameterType::Float), v); }
float Animator::getFloat(std::string_view name) const { return static_cast<float>(value(parameter(name, AnimatorParameterType::Float))); }
float Animator::getFloat(int id) const { return static_cast<float>(value(parameter(id, AnimatorParameterType::Float))); }
void Animator::setInteger(std::string_view name, int v) { setValue(parameter(name, AnimatorParameterType::Int), v); }
void Animator::setInteger(int id, int v) { setValue(parameter(id, AnimatorParameterType::Int), v); }
int Animator::getInteger(std::string_view name) const { return static_cast<int>(value(parameter(name, AnimatorParameterType::Int))); }
int Animator::getInteger(int id) const { return static_cast<int>(value(parameter(id, AnimatorParameterType::Int))); }
void Animator::setBool(std::string_view name, bool v) { setValue(parameter(name, AnimatorParameterType::Bool), v ? 1 : 0); }
void Animator::setBool(int id, bool v) { setValue(parameter(id, AnimatorParameterType::Bool), v ? 1 : 0); }
bool Animator::getBool(std::string_view name) const { return value(parameter(name, AnimatorParameterType::Bool)) != 0; }
bool Animator::getBool(int id) const { return value(parameter(id, AnimatorParameterType::Bool)) != 0; }
// A trigger stays set across frames until conditionsHold spends it on a transition or resetTrigger
// clears it.
void Animator::setTrigger(std::string_view name) { setValue(parameter(name, AnimatorParameterType::Trigger), 1); }
void Animator::setTrigger(int id) { setValue(parameter(id, AnimatorParameterType::Trigger), 1); }
void Animator::resetTrigger(std::string_view name) { setValue(parameter(name, AnimatorParameterType::Trigger), 0); }
void Animator::resetTrigger(int id) { setValue(parameter(id, AnimatorParameterType::Trigger), 0); }

// A layer of 0 or more limits the search to that layer; a negative one takes the first layer that
// has the state. When nothing is found the result is -1 and state is not a usable index, so
// callers test the result first.
int Animator::layerFor(int stateHash, int layer, int& state) const {
    state = -1;
    if (!controller_ || layers_.empty()) return -1;
    const auto& layers = controller_->layers;
    if (layer >= 0) {
        if (layer >= static_cast<int>(layers.size())) return -1;
        state = layers[layer].findState(stateHash);
        return state >= 0 ? layer : -1;
    }
    for (size_t l = 0; l < layers.size(); ++l)
        if ((state = layers[l].findState(stateHash)) >= 0) return static_cast<int>(l);
    return -1;
}

// normalizedTime counts in state lengths: 0.5 in a state of 2 seconds starts at 1 second. When a
// fade from A to B is interrupted by one to C, B becomes current at its own time and the new fade
// runs from B to C.
void Animator::enterState(int layer, int state, float normalizedTime, float fade) {
    LayerRun& run = layers_[layer];
    float time = normalizedTime * stateLength(layer, state);
    if (run.next >= 0) {
        // A fade that is interrupted lands on its destination first.
        run.current = run.next;
        run.time = run.nextTime;
        run.next = -1;
    }
    // Besides cutting straight over, this keeps fadeDuration above 0 whenever next is set, which
    // the divisions by it rely on.
    if (fade <= 0) {
        run.current = state;
        run.time = time;
        return;
    }
    run.next = state;
    run.nextTime = time;
    run.fadeElapsed = 0;
    run.fadeDuration = fade;
}

// An unknown state is only reported, and the layer goes on with what it was playing.
void Animator::play(std::string_view state, int layer, float normalizedTime) {
    int s, l = layerFor(stringToHash(state), layer, s);
    if (l < 0) return reportOnce("no state \"" + std::string(state) + "\"");
    enterState(l, s, normalizedTime, 0);
}

void Animator::play(int stateHash, int layer, float normalizedTime) {
    int s, l = layerFor(stateHash, layer, s);
    if (l < 0) return reportOnce("no state with id " + std::to_string(stateHash));
    enterState(l, s, normalizedTime, 0);
}

// The duration is in seconds of the animator's scaled time, not in state lengths.
void Animator::crossFade(std::string_view state, float duration, int layer, float normalizedTime) {
    int s, l = layerFor(stringToHash(state), layer, s);
    if (l < 0) return reportOnce("no state \"" + std::string(state) + "\"");
    enterState(l, s, normalizedTime, duration);
}

void Animator::crossFade(int stateHash, float duration, int layer, float normalizedTime) {
    int s, l = layerFor(stateHash, layer, s);
    if (l < 0) return reportOnce("no state with id " + std::to_string(stateHash));
    enterState(l, s, normalizedTime, duration);
}

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

// Layer 0 reports 1 whatever weight its controller gave it, because advanceAnimation copies its
// pose in unweighted. setLayerWeight ignores it for the same reason.
float Animator::layerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layer == 0 ? 1 : layers_[layer].weight;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (layer > 0 && layer < layerCount()) layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

// The normalized time is not wrapped: a 2 second loop reports 2.5 after 5 seconds. A state without
// a clip reports length 0, although its time is divided by the one second it lasts.
AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerRun& run = layers_[layer];
    const AnimatorState& state = controller_->layers[layer].states[run.current];
    float length = stateLength(layer, run.current);
    return {state.hash, state.name, run.time / length, clipOf(layer, run.current) ? length : 0, state.speed};
}

AnimatorStateInfo Animator::nextStateInfo(int layer) const {
    // This test covers the layer's range as well, so the indexing below needs no check of its own.
    if (!isInTransition(layer)) return {};
    const LayerRun& run = layers_[layer];
    const AnimatorState& state = controller_->layers[layer].states[run.next];
    float length = stateLength(layer, run.next);
    return {state.hash, state.name, run.nextTime / length, clipOf(layer, run.next) ? length : 0, state.speed};
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].next >= 0;
}

// During a fade the weights are shares of the layer: 0.3 seconds into a fade of 1.2 gives 0.75 for
// the current clip and 0.25 for the next. A state without a clip adds no entry, and the layer's
// own weight is not included.
std::vector<AnimatorClipInfo> Animator::currentClipInfo(int layer) const {
    std::vector<AnimatorClipInfo> infos;
    if (layer < 0 || layer >= layerCount()) return infos;
    const LayerRun& run = layers_[layer];
    float fade = run.next >= 0 ? run.fadeElapsed / run.fadeDuration : 0;
    if (auto& clip = clips_[layerClipBase_[layer] + run.current]) infos.push_back({clip, 1 - fade});
    if (run.next >= 0)
        if (auto& clip = clips_[layerClipBase_[layer] + run.next]) infos.push_back({clip, fade});
    return infos;
}

// A true result has already spent the triggers, so the caller must take the transition. All
// conditions have to hold; a transition with none depends on its exit time alone.
bool Animator::conditionsHold(const AnimatorTransition& transition, float normalizedTime) {
    // The time is not wrapped, so on a looping state an exit time of 0.9 also holds at 1.3, not
    // just at the end of each lap.
    if (transition.hasExitTime && normalizedTime < transition.exitTime) return false;
    for (const AnimatorCondition& c : transition.conditions) {
        double v = values_[c.parameter];
        bool holds = false;
        switch (c.mode) {
        case ConditionMode::Greater: holds = v > c.threshold; break;
        case ConditionMode::Less: holds = v < c.threshold; break;
        case ConditionMode::Equals: holds = v == c.threshold; break;
        case ConditionMode::NotEqual: holds = v != c.threshold; break;
        case ConditionMode::If: holds = v != 0; break;
        case ConditionMode::IfNot: holds = v == 0; break;
        }
        // Leaves before any trigger is reset, so a transition that fails on its second condition
        // does not use up the trigger its first one matched.
        if (!holds) return false;
    }
    // The triggers a transition used are spent by it.
    for (const AnimatorCondition& c : transition.conditions)
        if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter] = 0;
    return true;
}

// Transitions from any state come before the state's own, and the first that holds wins. One that
// leads to the current state is skipped before its conditions are looked at; otherwise a condition
// that stays true would restart the state every frame and triggers would be spent on it.
void Animator::checkTransitions(int layer) {
    LayerRun& run = layers_[layer];
    if (run.next >= 0) return;  // a fade runs to its end
    const AnimatorLayer& l = controller_->layers[layer];
    float normalized = run.time / stateLength(layer, run.current);
    for (const AnimatorTransition& t : l.anyStateTransitions)
        if (t.destination != run.current && conditionsHold(t, normalized)) return enterState(layer, t.destination, 0, t.duration);
    for (const AnimatorTransition& t : l.states[run.current].transitions)
        if (conditionsHold(t, normalized)) return enterState(layer, t.destination, 0, t.duration);
}

void Animator::advanceAnimation(float deltaSeconds) {
    ensureBound();
    // A bound binding means ensureBound found a game object, which is dereferenced below.
    if (!controller_ || !binding_.bound() || layers_.empty()) return;
    float dt = deltaSeconds * speed;
    GameObject& object = *gameObject();
    // An event's method may give the animator another controller; this frame then ends.
    const AnimatorController* playing = controller_.get();
    for (int l = 0; l < layerCount(); ++l) {
        LayerRun& run = layers_[l];
        const AnimatorLayer& layer = controller_->layers[l];
        float before = run.time;
        // The state's speed multiplies the animator's: 0.02 seconds at speed 2 and state speed 1.5
        // add 0.06. The sum is left unwrapped for exit times, and wrapTime folds it only for
        // sampling.
        run.time += dt * layer.states[run.current].speed;
        if (const AnimationClip* clip = clipOf(l, run.current))
            fireClipEvents(*clip, wrapModeOf(l, run.current), object, before, run.time);
        // Has to come before run or layer is used again, since a new controller empties layers_
        // and leaves both references dangling.
        if (controller_.get() != playing || bindingStale_) return;
        // A fade begun by an event's method just above is already seen here, so its state advances
        // in the same frame.
        if (run.next >= 0) {
            before = run.nextTime;
            run.nextTime += dt * layer.states[run.next].speed;
            if (const AnimationClip* clip = clipOf(l, run.next))
                fireClipEvents(*clip, wrapModeOf(l, run.next), object, before, run.nextTime);
            if (controller_.get() != playing || bindingStale_) return;
            // The fade follows the animator's speed but not the states': at speed 2, a fade of 0.5
            // is over after 0.25 seconds.
            run.fadeElapsed += dt;
            if (run.fadeElapsed >= run.fadeDuration) {
                // The destination keeps its time, so the motion goes on without a jump, and
                // checkTransitions can leave it again in the same frame.
                run.current = run.next;
                run.time = run.nextTime;
                run.next = -1;
            }
        }
        checkTransitions(l);
    }
    // Sampling waits until all layers have moved, so a controller change in the loop above ends
    // the frame before any pose is written.
    for (int l = 0; l < layerCount(); ++l) {
        LayerRun& run = layers_[l];
        int base = layerClipBase_[l];
        const AnimationClip* clip = clipOf(l, run.current);
        binding_.sample(base + run.current, clip ? clip->wrapTime(run.time, wrapModeOf(l, run.current)) : 0, run.pose);
        if (run.next >= 0) {
            const AnimationClip* next = clipOf(l, run.next);
            binding_.sample(base + run.next, next ? next->wrapTime(run.nextTime, wrapModeOf(l, run.next)) : 0,
                            run.nextPose);
            // The fade is mixed inside the layer first, so the layer's weight below applies to the
            // finished mix.
            binding_.blend(run.pose, run.nextPose, run.fadeElapsed / run.fadeDuration);
        }
        // Layer 0 overwrites the whole pose, so nothing carries over from the last frame; the
        // other layers then go on top in order.
        if (l == 0)
            std::copy(run.pose.begin(), run.pose.end(), pose_.begin());
        else if (controller_->layers[l].blending == LayerBlending::Additive)
            binding_.addDifference(pose_, run.pose, run.weight);
        else
            binding_.blend(pose_, run.pose, run.weight);
    }
    binding_.apply(pose_);
}

}  // namespace engine
