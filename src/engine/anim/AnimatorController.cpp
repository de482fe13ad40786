/*
 * Turns the JSON text of an animator controller into an AnimatorController, and looks up its
 * parameters and states by name or by hash. fromJson reads the parameters first, then for each
 * layer its states and after them its transitions, because transitions are stored as indices into
 * what was read before. Small readers fetch and check one field each, and the first mistake throws
 * through refuse with the path of the bad entry. fromJson catches that and returns null with the
 * message, so a half-read controller does not get out.
 */
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace engine {

// Reads the bytes as unsigned char so that bytes above 127 are not sign-extended before the xor,
// and multiplies in uint32_t, where overflow wraps. For "a" this gives 0xE40C292C, which comes
// back as -468965076.
int stringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    // Hashes from 2147483648 up come back negative, so a negative id is as ordinary as a positive
    // one and cannot serve as a "none" mark.
    return static_cast<int>(hash);
}

// Returns an index into states, or -1. With equal names the first wins, which the duplicate check
// in fromJson relies on.
int AnimatorLayer::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Two names with the same hash both pass fromJson, which compares names only; a lookup by hash
// then finds the earlier state.
int AnimatorLayer::findState(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == hash) return static_cast<int>(i);
    return -1;
}

AnimatorController::AnimatorController(std::string name) : Object(std::move(name)) {}

int AnimatorController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::findParameter(int hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

namespace {

using nlohmann::json;

// Marked noreturn so that choose can end in this call without a return value.
[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error(why); }

// A missing key gives the fallback, but a key holding null is refused. Booleans count as 1 and 0,
// so a bool parameter can be written with "default": true.
float number(const json& object, const char* key, float fallback, const std::string& what) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number() && !it->is_boolean()) refuse(what + "." + key + " is not a number");
    float value = it->is_boolean() ? (it->get<bool>() ? 1.0f : 0.0f) : it->get<float>();
    // JSON has no infinity, yet a number such as 1e39 is beyond the float range and can arrive
    // here as one.
    if (!std::isfinite(value)) refuse(what + "." + key + " is not a finite number");
    return value;
}

std::string text(const json& object, const char* key, const std::string& what, bool required) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) refuse(what + " has no " + key);
        return {};
    }
    if (!it->is_string()) refuse(what + "." + key + " is not a string");
    return it->get<std::string>();
}

// Returns a reference into the parsed document, valid while that lives, or to the static empty
// array, which spares callers a missing-key case.
const json& list(const json& object, const char* key, const std::string& what) {
    static const json empty = json::array();
    auto it = object.find(key);
    if (it == object.end()) return empty;
    if (!it->is_array()) refuse(what + "." + key + " is not a list");
    return *it;
}

// Sets `what` before the check, so that this error and later ones on the entry carry its path,
// such as layers[0].states[2].
const json& item(const json& array, size_t i, std::string& what, const std::string& prefix) {
    what = prefix + "[" + std::to_string(i) + "]";
    if (!array[i].is_object()) refuse(what + " is not an object");
    return array[i];
}

template <class E, size_t N>
E choose(const std::string& value, const std::pair<std::string_view, E> (&options)[N], const std::string& what) {
    for (auto& [name, e] : options)
        if (name == value) return e;
    std::string names;
    for (auto& [name, e] : options) names += (names.empty() ? "" : ", ") + std::string(name);
    refuse(what + " is \"" + value + "\", not one of " + names);
}

// Needs the controller's parameters and all of the layer's state names to be read already, since
// both become indices here. Used for a state's own transitions and for those from any state.
AnimatorTransition readTransition(const json& t, const AnimatorController& controller, const AnimatorLayer& layer,
                                  const json& stateNames, const std::string& what) {
    static constexpr std::pair<std::string_view, ConditionMode> kModes[] = {
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less}, {"equals", ConditionMode::Equals},
        {"notEqual", ConditionMode::NotEqual}, {"if", ConditionMode::If},   {"ifNot", ConditionMode::IfNot},
    };
    AnimatorTransition transition;
    std::string to = text(t, "to", what, true);
    transition.destination = -1;
    for (size_t i = 0; i < stateNames.size(); ++i)
        if (stateNames[i] == to) transition.destination = static_cast<int>(i);
    if (transition.destination < 0) refuse(what + " goes to \"" + to + "\", no state of layer " + layer.name);
    // The key's presence sets the flag: "exitTime": 0 still counts as having one, while a
    // transition without the key keeps 1 with the flag off.
    transition.hasExitTime = t.contains("exitTime");
    transition.exitTime = number(t, "exitTime", 1, what);
    transition.duration = number(t, "duration", 0.25f, what);
    if (transition.duration < 0) refuse(what + ".duration is negative");
    const json& conditions = list(t, "conditions", what);
    for (size_t i = 0; i < conditions.size(); ++i) {
        std::string where;
        const json& c = item(conditions, i, where, what + ".conditions");
        AnimatorCondition condition;
        std::string parameter = text(c, "parameter", where, true);
        condition.parameter = controller.findParameter(parameter);
        if (condition.parameter < 0) refuse(where + " names no parameter (\"" + parameter + "\")");
        condition.mode = choose(text(c, "mode", where, true), kModes, where + ".mode");
        condition.threshold = number(c, "threshold", 0, where);
        transition.conditions.push_back(condition);
    }
    return transition;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::fromJson(std::string_view source, std::string name,
                                                                 std::string& error) {
    static constexpr std::pair<std::string_view, AnimatorParameterType> kTypes[] = {
        {"float", AnimatorParameterType::Float}, {"int", AnimatorParameterType::Int},
        {"bool", AnimatorParameterType::Bool},   {"trigger", AnimatorParameterType::Trigger},
    };
    static constexpr std::pair<std::string_view, LayerBlending> kBlendings[] = {
        {"override", LayerBlending::Override}, {"additive", LayerBlending::Additive}};
    // The last argument turns exceptions off, so bad syntax yields a discarded value here instead
    // of a throw outside the try block.
    json root = json::parse(source.begin(), source.end(), nullptr, false);
    if (root.is_discarded()) {
        error = "not JSON";
        return nullptr;
    }
    try {
        if (!root.is_object()) refuse("the controller is not a JSON object");
        auto controller = std::make_shared<AnimatorController>(std::move(name));
        const json& parameters = list(root, "parameters", "controller");
        for (size_t i = 0; i < parameters.size(); ++i) {
            std::string what;
            const json& p = item(parameters, i, what, "parameters");
            AnimatorParameter parameter;
            parameter.name = text(p, "name", what, true);
            if (controller->findParameter(parameter.name) >= 0) refuse(what + " repeats \"" + parameter.name + "\"");
            parameter.hash = stringToHash(parameter.name);
            parameter.type = choose(text(p, "type", what, true), kTypes, what + ".type");
            parameter.defaultValue = number(p, "default", 0, what);
            // Truncates toward zero: 2.7 becomes 2 and -2.7 becomes -2, and a bool given 0.5
            // becomes 0.
            if (parameter.type != AnimatorParameterType::Float) parameter.defaultValue = std::trunc(parameter.defaultValue);
            controller->parameters.push_back(std::move(parameter));
        }
        const json& layers = list(root, "layers", "controller");
        if (layers.empty()) refuse("the controller has no layers");
        for (size_t l = 0; l < layers.size(); ++l) {
            std::string what;
            const json& j = item(layers, l, what, "layers");
            // This reference holds until the next emplace_back on layers, so it is taken anew in
            // each round.
            AnimatorLayer& layer = controller->layers.emplace_back();
            layer.name = text(j, "name", what, false);
            if (layer.name.empty()) layer.name = "Layer " + std::to_string(l);
            layer.weight = number(j, "weight", 1, what);
            if (j.contains("blending")) layer.blending = choose(text(j, "blending", what, true), kBlendings, what + ".blending");
            const json& states = list(j, "states", what);
            if (states.empty()) refuse(what + " has no states");
            json names = json::array();
            for (size_t s = 0; s < states.size(); ++s) {
                std::string where;
                const json& st = item(states, s, where, what + ".states");
                AnimatorState& state = layer.states.emplace_back();
                state.name = text(st, "name", where, true);
                // The state is already in the layer, so a unique name finds its own index. With
                // Idle, Run, Idle, the third has s = 2 but findState gives 0, and it is refused.
                if (layer.findState(state.name) != static_cast<int>(s)) refuse(where + " repeats \"" + state.name + "\"");
                state.hash = stringToHash(state.name);
                state.clipName = text(st, "clip", where, false);
                state.speed = number(st, "speed", 1, where);
                if (st.contains("wrapMode")) {
                    AnimationWrapMode mode;
                    if (!parseWrapMode(text(st, "wrapMode", where, true), mode))
                        refuse(where + ".wrapMode is not once, loop, pingPong or clampForever");
                    state.wrapMode = mode;
                }
                names.push_back(state.name);
            }
            // A second pass, because a transition may go to a state listed after its own; names is
            // complete only now.
            for (size_t s = 0; s < states.size(); ++s) {
                std::string where = what + ".states[" + std::to_string(s) + "]";
                const json& transitions = list(states[s], "transitions", where);
                for (size_t t = 0; t < transitions.size(); ++t) {
                    std::string at;
                    const json& tj = item(transitions, t, at, where + ".transitions");
                    layer.states[s].transitions.push_back(readTransition(tj, *controller, layer, names, at));
                }
            }
            const json& any = list(j, "anyState", what);
            for (size_t t = 0; t < any.size(); ++t) {
                std::string at;
                const json& tj = item(any, t, at, what + ".anyState");
                layer.anyStateTransitions.push_back(readTransition(tj, *controller, layer, names, at));
            }
            // Without this key defaultState stays 0, the layer's first state, which exists because
            // an empty list was refused above.
            std::string initial = text(j, "defaultState", what, false);
            if (!initial.empty()) {
                layer.defaultState = layer.findState(initial);
                if (layer.defaultState < 0) refuse(what + ".defaultState names no state (\"" + initial + "\")");
            }
        }
        return controller;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace engine
