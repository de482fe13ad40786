// The dev loop inside the program: F5 in the window restarts the scripts, as the console's
// :restart does (see DevLoopTest for the whole program).
#include "app/CMain.h"
#include "app/StoragePaths.h"
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/tween/TweenManager.h"
#include "host/BootScene.h"
#include "host/DevSession.h"
#include "host/RunOptions.h"
#include "scripthost/CLuaManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(DevSession, F5InTheWindowRestartsTheScripts) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "game/lua/framework/luaMain.lua", "print('the entry ran') luaMain = {}");
    auto& app = engine::Application::instance();
    app.setPersistentDataPath((dir / "data").string());
    quillmoor::StoragePaths::setContentFolder((dir / "game").string());
    engine::LogCapture log;
    {
        engine::Engine engine;
        engine::tween::TweenManager tweens(engine);
        quillmoor::BootScene boot = quillmoor::buildBootScene(engine.scene(), false);
        quillmoor::RunOptions options;
        options.dev = true;
        options.contentDir = (dir / "game").string();
        quillmoor::DevSession session(engine, tweens, options);
        // As the window's events arrive, before the dev loop looks at the keys.
        bool press = false;
        engine.addStageHandler(engine::Stage::Input, engine::StagePosition::PumpInput, [&press] {
            if (press) engine::Input::current().keyDown(engine::KeyCode::F5);
            else engine::Input::current().keyUp(engine::KeyCode::F5);
        });
        boot.application->setActive(true);
        engine.runFrame(0.02f);
        EXPECT_EQ(log.count(engine::LogLevel::Info, "the entry ran"), 1u);
        press = true;
        engine.runFrame(0.02f);
        EXPECT_EQ(log.count(engine::LogLevel::Info, "the entry ran"), 2u);
        engine.runFrame(0.02f);  // held, not pressed again
        EXPECT_EQ(log.count(engine::LogLevel::Info, "the entry ran"), 2u);
        EXPECT_TRUE(quillmoor::CMain::Inst()->isInitFramework);
        press = false;
        engine.runFrame(0.02f);
    }
    quillmoor::StoragePaths::setContentFolder("");
    quillmoor::CLuaManager::resetForTests();
}

}  // namespace
