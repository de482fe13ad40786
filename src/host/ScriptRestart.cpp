#include "host/ScriptRestart.h"

#include "app/CMain.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "net/CNetworkManager.h"
#include "net/NetEventQueue.h"
#include "scripthost/CLuaManager.h"

#include <algorithm>

namespace quillmoor {

ScriptRestart::ScriptRestart(engine::Engine& engine, engine::tween::TweenManager& tweens)
    : engine_(engine), tweens_(tweens) {
    for (auto* root : engine.scene().roots()) kept_.emplace_back(root);
}

void ScriptRestart::restart() {
    CMain* main = CMain::Inst();
    if (!main) {
        engine::log::warn("restart: the scripts have not started yet");
        return;
    }
    engine::log::info("restarting the scripts");
    tearDown();
    main->isInitFramework = false;
    main->StartFramework();
}

void ScriptRestart::tearDown() {
    // While the old state is open, so that the hooks these run (onDisable, onDestroy, a tween's
    // kill callback) still find it, and every reference into it is released before it closes.
    if (CMain* main = CMain::Inst()) main->stopAllRoutines();
    tweens_.killAll();
    auto& scene = engine_.scene();
    // Weakly: an object's onDestroy may destroy another.
    std::vector<engine::ObjectRef<engine::GameObject>> made;
    for (auto* root : scene.roots()) {
        const bool own = std::any_of(kept_.begin(), kept_.end(), [root](const auto& kept) { return kept.get() == root; });
        if (!own) made.emplace_back(root);
    }
    for (const auto& object : made)
        if (auto* alive = object.get()) scene.destroyImmediate(alive);
    // A new client closes the old connection without an event: the new scripts connect themselves.
    // What is still queued was meant for the old scripts and goes with them.
    auto& network = CNetworkManager::Inst();
    if (network.socketClient()) network.Init();
    {
        NetEventQueue::Drain drain(network.events());
        while (network.events().pop()) {
        }
    }
    if (beforeClose_) beforeClose_();
    CLuaManager::Inst().Close();
}

}  // namespace quillmoor
