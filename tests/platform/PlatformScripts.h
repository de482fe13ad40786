#pragma once
// The platform bridge's classes in a Lua state of their own, over whichever host a test installs.
// The entry script registers an answer table with the publisher bridge whose functions print what
// reaches them, so tests read the log for "got <function> <text>".
#include "engine/base/Log.h"
#include "engine/java/HostBridge.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "platform/HostActivity.h"
#include "platform/PlatformLua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillmoor::testing {

// The answer table alone, for fixtures that register it themselves.
inline constexpr const char* kSdkAnswerTable = R"(
    sdk = {}
    for _, name in ipairs({"loginEventCall", "showAdCall", "payCall", "resetPayCall", "logOut",
                           "vedioPriceUpLoad", "appReviewCall", "questionnaireCall",
                           "getQuestionnaireBtnShowtypeCall", "getInvteCodeCall", "checkInviteCodeCall"}) do
        sdk[name] = function(self, text)
            assert(self == sdk, "called without its table")
            print("got " .. name .. " " .. text)
        end
    end
)";
inline const std::string kPlatformAnswerScripts = std::string(kSdkAnswerTable) + "CTarnwickSDK.InitSDK(sdk)\n";

class PlatformScripts : public ::testing::Test {
protected:
    PlatformScripts() : engine_(std::make_unique<engine::Engine>()) {}
    ~PlatformScripts() override {
        detach();
        HostActivity::setClassName(HostActivity::DefaultClassName);
        engine_.reset();  // the scene before the state: its components hold references into it
    }

    void boot(engine::HostBridge& host, std::string hostClass) {
        engine::HostBridge::install(&host);
        host.setMessageTarget(&engine_->scene());
        host_ = &host;
        HostActivity::setClassName(std::move(hostClass));
        lua_ = std::make_unique<engine::LuaState>();
        bindings().registerAll(*lua_);
        lua_->start();
        lua_->doString(kPlatformAnswerScripts);
    }
    // Fixtures that own their host call this before it goes; it is repeated safely.
    void detach() {
        if (host_) host_->setMessageTarget(nullptr);
        host_ = nullptr;
        engine::HostBridge::install(nullptr);
    }
    void run(const std::string& code) { lua_->doString(code); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine_->runFrame(1.0f / 45.0f);
    }

    engine::LogCapture log_;
    std::unique_ptr<engine::LuaState> lua_;
    std::unique_ptr<engine::Engine> engine_;
    engine::HostBridge* host_ = nullptr;

private:
    // The bridge's classes, then the engine's types.
    static engine::BindingRegistry& bindings() {
        static engine::BindingRegistry registry = [] {
            engine::BindingRegistry r;
            r.add("CUMengSDK", registerCUMengSDK);
            r.add("CTarnwickSDK", registerCTarnwickSDK);
            r.add("CAppsFlyerSDK", registerCAppsFlyerSDK);
            engine::addEngineBindings(r);
            return r;
        }();
        return registry;
    }
};

}  // namespace quillmoor::testing
