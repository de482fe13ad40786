#pragma once
// The bridge to the host that a mobile build runs inside: static calls on a named host class
// with one string argument (no result, an int32 or a string), and the host's answers, which
// arrive later, on any thread, as messages with one string to a named scene object.
//
// Calls are made on the main thread. A call the host cannot take (no such class or method, or
// the host failed while taking it) throws HostCallError; the script binding layer turns that
// into a script error in the calling script.
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class Scene;

class HostCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HostBridge {
public:
    HostBridge() = default;
    virtual ~HostBridge();
    HostBridge(const HostBridge&) = delete;
    HostBridge& operator=(const HostBridge&) = delete;

    // `className` is the dotted name of the host class ("com.example.app.MainActivity").
    virtual void callStatic(std::string_view className, std::string_view method, std::string_view argument) = 0;
    virtual int32_t callStaticInt(std::string_view className, std::string_view method,
                                  std::string_view argument) = 0;
    virtual std::string callStaticString(std::string_view className, std::string_view method,
                                         std::string_view argument) = 0;

    // The scene whose message queue delivers the host's answers on the main thread; null
    // detaches. Thread-safe: detaching waits for an answer being queued on another thread.
    void setMessageTarget(Scene* scene);
    // Queues one answer for the next frame. Any thread. False when no scene is attached.
    bool deliver(std::string object, std::string message, std::string payload);

    // The process's host: the one installed, else a desktop host that only logs the calls.
    static HostBridge& current();
    // Main thread, while no call is in progress; null returns to the default host.
    static void install(HostBridge* host);

private:
    std::mutex targetMutex_;
    Scene* target_ = nullptr;
};

}  // namespace engine
