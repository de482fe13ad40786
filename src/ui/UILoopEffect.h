#pragma once
// Keeps a UI element moving without script code: one endless loop per config, each a sequence
// of two tweens of `time` seconds that restarts from its beginning, moving the element along X
// or Y, scaling, turning or fading it and back. The loops start when the component is created
// (while `valid`); stop() kills them where they are, startLoops() builds them again. (It is
// not called start: that is the name of every component's hook before its first frame.)
//
// Scripts reach it as an EventSender (its pointer events are forwarded like one's), and start
// and stop it through the object's messages "start" and "stop" (sendMessage).
#include "engine/tween/Tween.h"
#include "ui/EventSender.h"

#include <cstdint>
#include <vector>

namespace quillmoor {

class UILoopEffect : public EventSender {
    QM_COMPONENT(UILoopEffect)
public:
    struct Config {
        enum class Type : int32_t { Unknown = 0, MoveX = 1, MoveY = 2, Scale = 3, Rotate = 4, Alpha = 5 };
        Type type = Type::Unknown;
        float a = 0;
        float b = 0;
        float time = 1;  // seconds per half cycle
    };

    std::vector<Config> configs;
    std::vector<engine::tween::Sequence> sequences;  // the running loops
    bool valid = true;                               // start when created

    // Builds and starts the loops of every config. Loops still running are forgotten, not
    // stopped: stop() first to start again.
    void startLoops();
    // Kills every loop without completing it; the element stays where it is.
    void stop();

    bool receiveMessage(std::string_view method, std::string_view argument) override;

protected:
    void awake() override;
    void onDestroy() override;

private:
    // The loop of one tween pair, started and kept.
    void loop(engine::tween::Tween first, engine::tween::Tween second);
};

}  // namespace quillmoor
