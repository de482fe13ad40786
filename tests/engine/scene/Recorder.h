#pragma once
// A component that writes every hook it receives into a shared journal ("A.awake"), so tests
// can compare the exact order of hooks across objects.
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace scenetest {

using Journal = std::vector<std::string>;

class Recorder : public engine::Component {
    QM_COMPONENT(Recorder)
public:
    explicit Recorder(Journal* journal, std::string label = {}) : journal_(journal), label_(std::move(label)) {}

    // Optional actions run inside a hook (after it is recorded).
    std::function<void()> onAwake, onStart, onUpdate, onLateUpdate, onFixedUpdate, onDisabled;
    std::string lastMessage;

    bool receiveMessage(std::string_view method, std::string_view argument) override {
        if (method != "Say") return false;
        lastMessage = std::string(argument);
        note("message:" + lastMessage);
        return true;
    }

protected:
    void awake() override { note("awake"); run(onAwake); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); run(onStart); }
    void update() override { note("update"); run(onUpdate); }
    void fixedUpdate() override { note("fixedUpdate"); run(onFixedUpdate); }
    void lateUpdate() override { note("lateUpdate"); run(onLateUpdate); }
    void onDisable() override { note("onDisable"); run(onDisabled); }
    void onDestroy() override { note("onDestroy"); }
    void onApplicationQuit() override { note("onApplicationQuit"); }

private:
    void note(const std::string& hook) {
        journal_->push_back((label_.empty() ? gameObject()->name() : label_) + "." + hook);
    }
    static void run(const std::function<void()>& f) {
        if (f) f();
    }
    Journal* journal_;
    std::string label_;
};

// An engine whose frames take no fixed steps, for tests about other hooks.
struct QuietEngine : engine::Engine {
    QuietEngine() { time().setFixedDeltaTime(1000.0f); }
};

}  // namespace scenetest
