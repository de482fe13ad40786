#pragma once
// The shell's UI widgets driven from scripts, without the rest of the shell: an engine with a UI
// screen, and a Lua state holding the widgets' classes and the engine's types. The entry script
// (mainScript, run by start) defines the globals the test uses; a panel's click sound calls its
// global function clickSound(name) when there is one.
#include "UiScreen.h"
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/ui/bindings/UiBindings.h"
#include "ui/CUIBase.h"
#include "ui/CUIBaseLua.h"
#include "ui/ClickEffectLua.h"
#include "ui/EventSenderLua.h"
#include "ui/ProxyLua.h"
#include "ui/UIListLua.h"
#include "ui/UIImageLua.h"
#include "ui/UIRichTextLua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillmoor::testing {

class UiScriptFixture : public ::testing::Test {
protected:
    UiScriptFixture() : engine_(std::make_unique<engine::Engine>()), screen_(std::make_unique<UiScreen>(*engine_)) {}
    ~UiScriptFixture() override {
        CUIBase::setClickSound(nullptr);
        // The scene goes before the state: its components hold references into it.
        screen_.reset();
        engine_.reset();
    }

    void mainScript(const std::string& code) { mainScript_ = code; }
    void start() {
        lua_ = std::make_unique<engine::LuaState>();
        widgetBindings().registerAll(*lua_);
        lua_->start();
        lua_->doString(mainScript_);
        CUIBase::setClickSound([this](const std::string& name) {
            if (auto play = lua_->findFunction("clickSound"); play.isSet()) play.call(name);
        });
    }
    engine::LuaState& lua() { return *lua_; }
    // A script expression's value as text, e.g. eval("return tostring(log)").
    std::string eval(const std::string& code) {
        lua().doString("__evalResult = (function() " + code + " end)()");
        return lua().globals().get<std::string>("__evalResult");
    }

    engine::GameObject* box(const std::string& name, engine::Vector2 position = {0, 0},
                            engine::Vector2 size = {100, 40}) {
        return screen_->box(name, position, size);
    }
    void frames(int count = 1) { screen_->frames(count); }
    void press(engine::Vector2 p) { screen_->press(p); }
    void release(engine::Vector2 p) { screen_->release(p); }
    void click(engine::Vector2 p) { screen_->click(p); }
    engine::UiSystem& ui() { return screen_->ui(); }

    engine::LogCapture log_;
    std::unique_ptr<engine::LuaState> lua_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<UiScreen> screen_;

private:
    // The widgets' classes, then the engine's and the toolkit's types.
    static engine::BindingRegistry& widgetBindings() {
        static engine::BindingRegistry registry = [] {
            engine::BindingRegistry r;
            r.add("UIRichText", registerUIRichText);
            r.add("ClickEffect", registerClickEffect);
            r.add("CUIBase", registerCUIBase);
            r.add("UIImage", registerUIImage);
            r.add("EventSender", registerEventSender);
            r.add("Proxy", registerProxy);
            r.add("UIList", registerUIList);
            engine::addEngineBindings(r);
            engine::addUiBindings(r);
            return r;
        }();
        return registry;
    }
    std::string mainScript_;
};

}  // namespace quillmoor::testing
