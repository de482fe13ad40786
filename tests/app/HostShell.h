#pragma once
// A booted shell whose scripts register answer tables with the publisher bridge and the router,
// over whichever host a test installs. The scripts print what reaches them, so tests read the
// log for "got <function> <text>".
#include "app/ShellFixture.h"
#include "engine/java/HostBridge.h"
#include "engine/lua/LuaState.h"
#include "platform/HostActivity.h"
#include "platform/PlatformScripts.h"

#include <string>

namespace quillmoor::testing {

inline const std::string kAnswerScripts = std::string(kSdkAnswerTable) + R"(
    luaMain = {}
    router = {}
    function router:onLogout(payload) assert(self == router); print("got onLogout " .. payload) end
    function luaMain:start()
        CTarnwickSDK.InitSDK(sdk)
        CSDKMangaer.Init(router)
    end
)";

class HostShell : public ShellFixture {
protected:
    void boot(engine::HostBridge& host, std::string hostClass) {
        engine::HostBridge::install(&host);
        host.setMessageTarget(&engine_->scene());
        host_ = &host;
        HostActivity::setClassName(std::move(hostClass));
        mainScript(kAnswerScripts);
        start();
    }
    // Fixtures that own their host call this before it goes; it is repeated safely.
    void detach() {
        if (host_) host_->setMessageTarget(nullptr);
        host_ = nullptr;
        engine::HostBridge::install(nullptr);
    }
    ~HostShell() override {
        detach();
        HostActivity::setClassName(HostActivity::DefaultClassName);
    }
    void run(const std::string& code) { lua().doString(code); }

    engine::HostBridge* host_ = nullptr;
};

}  // namespace quillmoor::testing
