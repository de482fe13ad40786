// Application facts and run settings for scripts: Engine.Application.
#include "engine/base/Application.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"

namespace engine {
namespace {
Application& app() { return Application::instance(); }
}  // namespace

void registerApplication(LuaState& lua) {
    ClassBinder<Application>(lua, "Application", "Engine")
        .staticProperty("version", [] { return app().version(); })
        .staticProperty("identifier", [] { return app().identifier(); })
        .staticProperty("platform", [] { return std::string(platformName(app().platform())); })
        .staticProperty("isEditor", [] { return app().isEditor(); })
        .staticProperty("persistentDataPath", [] { return app().persistentDataPath(); })
        .staticProperty("dataPath", [] { return app().dataPath(); })
        .staticProperty("streamingAssetsPath", [] { return app().streamingAssetsPath(); })
        .staticProperty("runInBackground", [] { return app().runInBackground(); },
                        [](bool run) { app().setRunInBackground(run); })
        .staticProperty("isFocused", [] { return app().isFocused(); })
        .staticProperty("isHeadless", [] { return app().isHeadless(); })
        .staticProperty("targetFrameRate", [] { return bindings::runningEngine().time().targetFrameRate(); },
                        [](int fps) { bindings::runningEngine().time().setTargetFrameRate(fps); })
        .staticProperty("sleepTimeout", [] { return app().sleepTimeout(); },
                        [](int timeout) { app().setSleepTimeout(timeout); })
        .constant("kNeverSleep", Application::kNeverSleep)
        .constant("kSystemSleepSetting", Application::kSystemSleepSetting)
        // Ends the frame loop after this frame, through the normal quit path; the process then
        // exits with the status given (0 without one).
        .staticFunction("quit", [] { bindings::runningEngine().requestQuit(); })
        .staticFunction("quit", [](int status) { bindings::runningEngine().requestQuit(status); });
}

}  // namespace engine
