// Application facts, run settings and callbacks for scripts: Engine.Application, and the log
// types its log callbacks are given, Engine.LogType.
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/ApplicationCallbacks.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"

#include <stdexcept>

namespace engine {
namespace {
Application& app() { return Application::instance(); }
struct LogTypeNames {};
}  // namespace

void registerApplication(LuaState& lua) {
    ClassBinder<LogTypeNames>(lua, "LogType", "Engine")
        .constant("Debug", static_cast<int>(LogLevel::Debug))
        .constant("Info", static_cast<int>(LogLevel::Info))
        .constant("Warning", static_cast<int>(LogLevel::Warning))
        .constant("Error", static_cast<int>(LogLevel::Error));

    // Owned by the functions bound here, so it goes with the state's bindings.
    std::shared_ptr<ApplicationCallbacks> callbacks = ApplicationCallbacks::create(lua);
    ClassBinder<Application>(lua, "Application", "Engine")
        .staticProperty("version", [] { return app().version(); })
        .staticProperty("identifier", [] { return app().identifier(); })
        .staticProperty("arguments", [] { return app().arguments(); })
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
        .staticFunction("quit", [](int status) { bindings::runningEngine().requestQuit(status); })
        // Called with (message, stackTrace, logType) for every log line.
        .staticFunction("addLogMessageReceived",
                        [callbacks](LuaFunction f) { callbacks->addLogMessageReceived(std::move(f)); }, {"callback"})
        .staticFunction("removeLogMessageReceived",
                        [callbacks](LuaFunction f) { callbacks->removeLogMessageReceived(f); }, {"callback"})
        .staticFunction("addLowMemory", [callbacks](LuaFunction f) { callbacks->addLowMemory(std::move(f)); },
                        {"callback"})
        .staticFunction("removeLowMemory", [callbacks](LuaFunction f) { callbacks->removeLowMemory(f); },
                        {"callback"})
        // The callback gets (identifier, trackingEnabled, error) in the next frame; always true.
        .staticFunction("requestAdvertisingIdentifierAsync",
                        [callbacks](LuaFunction f) {
                            if (!f.isSet())
                                throw std::invalid_argument(
                                    "Application.requestAdvertisingIdentifierAsync: a function is required");
                            callbacks->requestAdvertisingIdentifier(std::move(f));
                            return true;
                        },
                        {"callback"});
}

}  // namespace engine
