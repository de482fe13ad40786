#pragma once
// A shell booted as the program boots it, over a scratch data directory: the application object
// with CMain (inactive until start()), scripts written into DATA/quillmoor/lua by the test, and
// a frame loop the test steps by hand.
#include "app/CMain.h"
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "scripthost/CLuaManager.h"
#include "scripthost/CSDKMangaer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillmoor::testing {

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() {
        auto& app = engine::Application::instance();
        savedDataPath_ = app.persistentDataPath();
        app.setPersistentDataPath(dir_.path().string());
        engine_ = std::make_unique<engine::Engine>();
        screen_ = engine::GameObject::create(engine_->scene(), "HotUpdateScreen");
        appObject_ = engine::GameObject::create(engine_->scene(), "App");
        appObject_->setActive(false);
        main_ = appObject_->addComponent<CMain>();
        main_->hotUpdateObj = screen_;
    }
    ~ShellFixture() override {
        // The scene goes first: the update pump in it points into the Lua state.
        engine_.reset();
        CSDKMangaer::Init({});
        CLuaManager::resetForTests();
        engine::Application::instance().setPersistentDataPath(savedDataPath_);
    }

    // Writes a script below the script directory, e.g. script("framework/luaMain.lua", "...").
    void script(const std::string& relative, const std::string& code) {
        testsupport::writeFile(dir_ / "quillmoor/lua" / relative, code);
    }
    void mainScript(const std::string& code) { script("framework/luaMain.lua", code); }

    // Activates the application object: the boot's hand-over to the scripts.
    void start() { appObject_->setActive(true); }
    void frames(int count = 1) {
        for (int i = 0; i < count; ++i) engine_->runFrame(1.0f / 45.0f);
    }
    engine::LuaState& lua() { return *CLuaManager::Inst().GetLuaState(); }

    testsupport::TempDir dir_;
    engine::LogCapture log_;
    std::unique_ptr<engine::Engine> engine_;
    engine::GameObject* screen_ = nullptr;
    engine::GameObject* appObject_ = nullptr;
    CMain* main_ = nullptr;

private:
    std::string savedDataPath_;
};

}  // namespace quillmoor::testing
