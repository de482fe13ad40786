/*
 * Connects engine events to Lua functions registered by scripts. Log lines enter through an
 * observer that either delivers them directly or queues them under a mutex; a handler in the
 * engine's message stage drains that queue, hands out identifier answers and, on the desktop,
 * samples free memory. Observer and handler hold weak pointers, so neither keeps the callbacks
 * alive. A process-wide list of live instances lets one low-memory notice reach each state. The
 * callback lists belong to the main thread; other threads touch only the atomic flag and the
 * locked queue.
 */
#include "engine/lua/bindings/ApplicationCallbacks.h"

#include "engine/base/Application.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// One source for the whole process, shared by the callbacks of all states; while it is empty,
// requests keep their default answer.
ApplicationCallbacks::AdvertisingIdentifierSource& advertisingSource() {
    static ApplicationCallbacks::AdvertisingIdentifierSource source;
    return source;
}

// Never destroyed: a Lua state closed at exit (after this list would have gone, when the list
// was made after the state's owner) still takes its callbacks out of it.
std::vector<ApplicationCallbacks*>& liveCallbacks() {  // main thread
    static auto* live = new std::vector<ApplicationCallbacks*>;
    return *live;
}

// The traceback of the script running now, or "" when no script is running.
std::string scriptTraceback(lua_State* L) {
    lua_Debug frame;
    // Level 0 is the running function; getstack returns 0 when nothing is executing.
    if (lua_getstack(L, 0, &frame) == 0) return "";
    luaL_traceback(L, L, nullptr, 0);
    std::string text = lua_tostring(L, -1);
    // The traceback string was pushed on the script's own stack, so it is copied and popped to
    // leave that stack as it was.
    lua_pop(L, 1);
    return text;
}

// Takes the host's low-memory notice: the message "lowMemory" to the object "~Application".
class ApplicationMessages final : public Component {
    QM_COMPONENT(ApplicationMessages)
public:
    bool receiveMessage(std::string_view method, std::string_view) override {
        if (method != ApplicationCallbacks::kLowMemoryMessage) return false;
        ApplicationCallbacks::raiseLowMemory();
        return true;
    }
};

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t availableSystemMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        // The prefix is 13 characters long, hence the substr below. "MemAvailable:  2048 kB"
        // leaves "  2048 kB", which reads as 2048 and returns 2097152.
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        std::istringstream fields(line.substr(13));
        std::uint64_t kib = 0;
        fields >> kib;
        return kib * 1024;
    }
    return 0;
}

}  // namespace

void ApplicationCallbacks::setAdvertisingIdentifierSource(AdvertisingIdentifierSource source) {
    advertisingSource() = std::move(source);
}

std::shared_ptr<ApplicationCallbacks> ApplicationCallbacks::create(LuaState& lua) {
    // The constructor is private, so make_shared cannot reach it. The shared owner must exist
    // before attachToEngine, which calls weak_from_this; that is why attaching is not done in the
    // constructor.
    std::shared_ptr<ApplicationCallbacks> callbacks(new ApplicationCallbacks(lua));
    std::weak_ptr<ApplicationCallbacks> weak = callbacks;
    // Weak: a write on another thread may still be under way while the callbacks go.
    callbacks->observerId_ = log::addObserver([weak](LogLevel level, std::string_view text) {
        if (auto alive = weak.lock()) alive->observe(level, text);
    });
    liveCallbacks().push_back(callbacks.get());
    callbacks->attachToEngine();
    return callbacks;
}

ApplicationCallbacks::ApplicationCallbacks(LuaState& lua) : lua_(&lua), mainThread_(std::this_thread::get_id()) {}

ApplicationCallbacks::~ApplicationCallbacks() {
    log::removeObserver(observerId_);
    auto& live = liveCallbacks();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // An engine that has gone took its handlers with it.
    if (engine_ && Engine::current() == engine_) engine_->removeStageHandler(stageHandlerId_);
}

void ApplicationCallbacks::attachToEngine() {
    Engine* engine = Engine::current();
    // Without an engine nothing is recorded, so a later call tries again; with the same engine a
    // second handler would deliver and check twice per frame.
    if (!engine || engine == engine_) return;
    engine_ = engine;
    Scene& scene = engine->scene();
    // The object is shared: a second state finds the first one's and adds none, since its
    // component raises low memory for all states anyway.
    if (!scene.findIncludingInactive(kMessageObject)) {
        GameObject* object = GameObject::create(scene, kMessageObject);
        object->addComponent<ApplicationMessages>();
        scene.dontDestroyOnLoad(object);
    }
    std::weak_ptr<ApplicationCallbacks> weak = weak_from_this();
    stageHandlerId_ = engine->addStageHandler(Stage::Messages, StagePosition::Main, [weak] {
        auto alive = weak.lock();
        if (!alive) return;
        alive->deliverPending();
        if (Application::instance().platform() == Platform::Desktop) {
            const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            // The initial -1 makes the first pass check at once; after that at least one second
            // lies between checks.
            if (alive->lastMemoryCheck_ < 0 || now - alive->lastMemoryCheck_ >= 1.0) {
                alive->lastMemoryCheck_ = now;
                // Zero means the figure could not be read, and must not count as low memory.
                if (const std::uint64_t available = availableSystemMemory()) alive->checkAvailableMemory(available);
            }
        }
    });
}

void ApplicationCallbacks::addLogMessageReceived(LuaFunction callback) {
    add(logCallbacks_, std::move(callback));
    // Mirrors whether the list is empty, so that observe can test it on any thread without
    // touching the vector.
    listening_ = !logCallbacks_.empty();
}

void ApplicationCallbacks::removeLogMessageReceived(const LuaFunction& callback) {
    remove(logCallbacks_, callback);
    listening_ = !logCallbacks_.empty();
}

void ApplicationCallbacks::observe(LogLevel level, std::string_view text) {
    if (!listening_) return;
    // This test comes before delivering_ and the Lua state are looked at, because both belong to
    // the main thread.
    if (std::this_thread::get_id() != mainThread_) {
        std::lock_guard lock(queueMutex_);
        queued_.push_back({level, std::string(text)});
        return;
    }
    if (delivering_ || !lua_->raw()) return;
    deliverLine(level, text, scriptTraceback(lua_->raw()));
}

void ApplicationCallbacks::deliverLine(LogLevel level, std::string_view text, const std::string& stackTrace) {
    delivering_ = true;
    // A copy: a callback may add or remove callbacks.
    const std::vector<LuaFunction> callbacks = logCallbacks_;
    const std::string message(text);
    for (const LuaFunction& callback : callbacks) {
        try {
            callback.call(message, stackTrace, static_cast<int>(level));
        } catch (const std::exception& e) {
            log::error("Application log callback failed: {}", e.what());  // not delivered again
        }
    }
    delivering_ = false;
}

void ApplicationCallbacks::deliverPending() {
    attachToEngine();
    // The lock covers only the swap, so threads that log are not held up while scripts run.
    std::deque<PendingLine> lines;
    {
        std::lock_guard lock(queueMutex_);
        lines.swap(queued_);
    }
    // Lines queued before the last callback was removed are dropped here.
    if (!logCallbacks_.empty())
        for (const PendingLine& line : lines) deliverLine(line.level, line.text, "");
    // Taken out first: a callback that makes a new request appends to answers_, and that answer
    // waits for the next pass instead of changing the list being walked.
    std::vector<Answer> answers;
    answers.swap(answers_);
    for (const Answer& answer : answers) {
        try {
            answer.callback.call(answer.identifier, answer.trackingEnabled, answer.error);
        } catch (const std::exception& e) {
            log::error("Application advertising identifier callback failed: {}", e.what());
        }
    }
}

void ApplicationCallbacks::requestAdvertisingIdentifier(LuaFunction callback) {
    attachToEngine();
    // Starts as the refusal; only a non-empty identifier turns it into a success, and a throwing
    // source replaces the error text. The source is asked right away, but the callback waits for
    // deliverPending, so it never runs inside the request.
    Answer answer{std::move(callback), "", false, "not available"};
    if (const auto& source = advertisingSource()) {
        try {
            answer.identifier = source();
            if (!answer.identifier.empty()) {
                answer.trackingEnabled = true;
                answer.error.clear();
            }
        } catch (const std::exception& e) {
            answer.error = e.what();
        }
    }
    answers_.push_back(std::move(answer));
}

void ApplicationCallbacks::raiseLowMemory() {
    const std::vector<ApplicationCallbacks*> live = liveCallbacks();
    for (ApplicationCallbacks* callbacks : live) callbacks->callLowMemory();
}

// Raises on the change to low, not on the level. With readings of 300, 200, 100, 300 and 200 MiB
// the callbacks run at the first 200 and again at the last; exactly 256 MiB is not low.
void ApplicationCallbacks::checkAvailableMemory(std::uint64_t availableBytes) {
    const bool low = availableBytes < kLowMemoryBytes;
    if (low && !memoryLow_) callLowMemory();
    memoryLow_ = low;
}

void ApplicationCallbacks::callLowMemory() {
    // Iterates over a copy, since a callback may add or remove low-memory callbacks. Each call has
    // its own try, so one failing script does not keep the rest from being told.
    const std::vector<LuaFunction> callbacks = lowMemoryCallbacks_;
    for (const LuaFunction& callback : callbacks) {
        try {
            callback.call();
        } catch (const std::exception& e) {
            log::error("Application low memory callback failed: {}", e.what());
        }
    }
}

void ApplicationCallbacks::add(std::vector<LuaFunction>& list, LuaFunction callback) {
    // Ignoring unset and duplicate functions means each entry can be called, runs once per event,
    // and is gone after a single remove.
    if (!callback.isSet() || std::find(list.begin(), list.end(), callback) != list.end()) return;
    list.push_back(std::move(callback));
}

void ApplicationCallbacks::remove(std::vector<LuaFunction>& list, const LuaFunction& callback) {
    list.erase(std::remove(list.begin(), list.end(), callback), list.end());
}

}  // namespace engine
