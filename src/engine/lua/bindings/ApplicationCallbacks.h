#pragma once
// The application's callbacks into one script state: each log line as (message, stackTrace,
// logType), low memory, and the answer to an advertising-identifier request.
//
// A line logged on the main thread reaches the callbacks at once, with the script's traceback
// where a script is running; a line logged on another thread is queued and delivered on the
// main thread in the next frame's message stage (with an empty traceback). A line logged while
// the callbacks run (by one of them, or by what they call) is not delivered again.
//
// Low memory is raised for every state by raiseLowMemory, which the host's low-memory notice
// (the message "lowMemory" to the scene object "~Application", made when the callbacks first
// meet the running engine) calls. On the desktop, checkAvailableMemory, which the message stage
// calls once a second with the system's available memory, raises it when that falls below
// kLowMemoryBytes, and again only after it has risen above that and fallen once more.
#include "engine/base/Log.h"
#include "engine/lua/LuaRef.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

class Engine;
class LuaState;

class ApplicationCallbacks : public std::enable_shared_from_this<ApplicationCallbacks> {
public:
    static constexpr std::uint64_t kLowMemoryBytes = 256ull * 1024 * 1024;
    static constexpr const char* kMessageObject = "~Application";
    static constexpr std::string_view kLowMemoryMessage = "lowMemory";

    // Where the advertising identifier comes from: the host's answer, empty when it has none; it
    // throws with the reason when the host cannot be asked. Without one (the plain desktop),
    // requests are answered ("", false, "not available").
    using AdvertisingIdentifierSource = std::function<std::string()>;
    static void setAdvertisingIdentifierSource(AdvertisingIdentifierSource source);

    // Made when the state's Application class is bound; lives as long as that binding.
    static std::shared_ptr<ApplicationCallbacks> create(LuaState& lua);
    ~ApplicationCallbacks();
    ApplicationCallbacks(const ApplicationCallbacks&) = delete;
    ApplicationCallbacks& operator=(const ApplicationCallbacks&) = delete;

    // Adding a function that is already there, or removing one that is not, does nothing.
    void addLogMessageReceived(LuaFunction callback);
    void removeLogMessageReceived(const LuaFunction& callback);
    void addLowMemory(LuaFunction callback) { add(lowMemoryCallbacks_, std::move(callback)); }
    void removeLowMemory(const LuaFunction& callback) { remove(lowMemoryCallbacks_, callback); }
    // The callback gets (identifier, trackingEnabled, error) in the next frame's message stage.
    void requestAdvertisingIdentifier(LuaFunction callback);

    // Main thread: the low-memory callbacks of every state, now.
    static void raiseLowMemory();
    void checkAvailableMemory(std::uint64_t availableBytes);

    // The message stage's work: queued lines and answers reach their callbacks.
    void deliverPending();

private:
    struct PendingLine {
        LogLevel level;
        std::string text;
    };
    struct Answer {
        LuaFunction callback;
        std::string identifier;
        bool trackingEnabled;
        std::string error;
    };

    explicit ApplicationCallbacks(LuaState& lua);
    void attachToEngine();
    void observe(LogLevel level, std::string_view text);
    void deliverLine(LogLevel level, std::string_view text, const std::string& stackTrace);
    void callLowMemory();
    static void add(std::vector<LuaFunction>& list, LuaFunction callback);
    static void remove(std::vector<LuaFunction>& list, const LuaFunction& callback);

    LuaState* lua_;
    std::thread::id mainThread_;
    int observerId_ = 0;
    Engine* engine_ = nullptr;
    int stageHandlerId_ = 0;
    std::vector<LuaFunction> logCallbacks_;
    std::vector<LuaFunction> lowMemoryCallbacks_;
    std::vector<Answer> answers_;
    bool delivering_ = false;  // main thread: a line written now is not delivered again
    bool memoryLow_ = false;
    double lastMemoryCheck_ = -1;

    std::atomic<bool> listening_{false};  // whether there are log callbacks; lines are queued only then
    std::mutex queueMutex_;
    std::deque<PendingLine> queued_;  // from other threads
};

}  // namespace engine
