#pragma once
// The state machine an Animator plays: parameters, and layers of states (a clip each, with a
// speed) joined by transitions that wait for conditions on parameters and for an exit time and
// then cross-fade over a fixed duration. Transitions "from any state" are checked first. Read
// from ".controller" entries of bundles (the JSON format of docs/animation.md) or built in code.
#include "engine/anim/AnimationClip.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The stable hash of a state or parameter name: 32-bit FNV-1a of its UTF-8 bytes (offset basis
// 2166136261, prime 16777619), as a signed integer. The same name gives the same id in every
// run and on every platform.
int stringToHash(std::string_view name);

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// Built in code, a parameter's and a state's `hash` must be stringToHash(name): ids and names
// find them through it.
struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // ints, bools and triggers as 0 or their integer value
};

enum class ConditionMode { Greater, Less, Equals, NotEqual, If, IfNot };

struct AnimatorCondition {
    int parameter = 0;  // index in the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int destination = 0;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;     // normalized time of the source state
    float duration = 0.25f;  // seconds of cross-fade
};

struct AnimatorState {
    std::string name;
    int hash = 0;
    std::string clipName;                  // a clip by name (see AnimationAssets), when `clip` is unset
    std::shared_ptr<AnimationClip> clip;   // set in code, or found by name when the animator binds
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
    // How the state plays its clip past the clip's end; the clip's own wrap mode when unset
    // (clips of models carry none of their own and play once).
    std::optional<AnimationWrapMode> wrapMode;
};

enum class LayerBlending { Override, Additive };

struct AnimatorLayer {
    std::string name;
    float weight = 1;  // the first layer always counts as weight 1
    LayerBlending blending = LayerBlending::Override;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    int findState(std::string_view name) const;
    int findState(int hash) const;
};

class AnimatorController : public Object {
public:
    explicit AnimatorController(std::string name = {});

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    int findParameter(std::string_view name) const;
    int findParameter(int hash) const;

    // Reads the JSON format; null with `error` set when the text is not a valid controller.
    static std::shared_ptr<AnimatorController> fromJson(std::string_view text, std::string name, std::string& error);
};

}  // namespace engine
