/*
 * Adds script-driven steps to the end of a sequence the caller already holds. Each operation sends
 * the sequence pointer through one null check, and required functions are checked before anything
 * is created, so a rejected call leaves the sequence unchanged. A number step with a callback
 * becomes two appends in a row: the tween, then the callback step.
 */
#include "scripthost/BridgeToLua.h"

#include "engine/base/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

#include <stdexcept>

namespace quillmoor {

namespace {

engine::tween::Sequence& sequenceOf(engine::tween::Sequence* seq) {
    if (!seq) throw std::invalid_argument("a sequence is required");
    return *seq;
}


}  // namespace

void BridgeToLua::TweenTo(engine::tween::Sequence* seq, float start, float end, float time,
                          const engine::LuaFunction& setter, const engine::LuaFunction& callback) {
    engine::tween::Sequence& s = sequenceOf(seq);
    if (!setter.isSet()) throw std::invalid_argument("a setter function is required");
    // The setter's error is caught here: one escaping to the tween would kill it.
    engine::tween::Tweener number =
        engine::tween::TweenManager::running().to<float>([start] { return start; },
                           [setter](const float& value) {
                               try {
                                   setter.call(value);
                               } catch (const engine::LuaError& e) {
                                   engine::log::error("BridgeToLua.TweenTo: the setter failed: {}", e.what());
                               }
                           },
                           end, time);
    try {
        s.append(number);
    } catch (...) {
        number.kill();  // not in the sequence: it would run on its own
        throw;
    }
    // An unset callback is fine here and adds no step, while TweenCallback itself refuses one.
    if (callback.isSet()) TweenCallback(seq, callback);
}

void BridgeToLua::TweenCallback(engine::tween::Sequence* seq, const engine::LuaFunction& callback) {
    engine::tween::Sequence& s = sequenceOf(seq);
    if (!callback.isSet()) throw std::invalid_argument("a callback function is required");
    // The function is captured by value, since the step runs in a later update, after the caller's
    // reference may be gone.
    s.appendCallback([callback] { callback.call(); });
}

void BridgeToLua::TweenInterval(engine::tween::Sequence* seq, float val) { sequenceOf(seq).appendInterval(val); }

}  // namespace quillmoor
