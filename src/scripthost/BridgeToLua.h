#pragma once
// Script-driven steps in a tween sequence that scripts made with Tween.sequence(): a number
// tween whose every value goes to a script setter, a script callback, a pause. Every operation
// is static; the steps run in the tweening library's update. A setter or callback that raises a
// script error is logged with its traceback and the sequence goes on.
#include "engine/lua/LuaRef.h"

namespace engine::tween {
class Sequence;
}

namespace quillmoor {

class BridgeToLua {
public:
    // Appends a tween of one number from start to end over `time` seconds (the library's default
    // ease) passing each value to setter(value); with a callback, appends TweenCallback after it,
    // so that it runs once the number has arrived.
    static void TweenTo(engine::tween::Sequence* seq, float start, float end, float time,
                        const engine::LuaFunction& setter, const engine::LuaFunction& callback);
    // Appends a step calling callback() when the sequence reaches it.
    static void TweenCallback(engine::tween::Sequence* seq, const engine::LuaFunction& callback);
    // Appends a pause of val seconds.
    static void TweenInterval(engine::tween::Sequence* seq, float val);
};

}  // namespace quillmoor
