#pragma once
// Starts the scripts afresh in a running program: what the scripts made goes first, while their
// state is still open (every scene object made since the boot scene, so the components holding
// Lua tables and functions and their routines; every tween; the application object's jobs; the
// server connection and the network events queued for the old scripts), then the state closes and
// a new one runs the entry file again.
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

#include <functional>
#include <vector>

namespace engine {
class Engine;
namespace tween {
class TweenManager;
}
}  // namespace engine

namespace quillmoor {

class ScriptRestart {
public:
    // Everything in the scene now is the program's own and stays: make this before the scripts
    // first start.
    ScriptRestart(engine::Engine& engine, engine::tween::TweenManager& tweens);

    // Called after the old state's last script ran and before it closes (a profiler lets go of it).
    void setBeforeClose(std::function<void()> beforeClose) { beforeClose_ = std::move(beforeClose); }

    // Not from inside a scene hook: call it between frames or from a stage handler.
    void restart();
    // The first half of a restart: everything the scripts made goes, then their state closes.
    void tearDown();

private:
    engine::Engine& engine_;
    engine::tween::TweenManager& tweens_;
    std::vector<engine::ObjectRef<engine::GameObject>> kept_;
    std::function<void()> beforeClose_;
};

}  // namespace quillmoor
