#pragma once
// Waiting routines: C++20 coroutines owned by a component and resumed by the scene once per
// frame. A routine is written as straight-line code:
//
//     Routine download() {
//         auto request = WebRequest::get(url);
//         co_await request;            // checked once per frame until request->isDone()
//         co_await NextFrame{};
//         co_await WaitForSeconds{0.5f};
//         co_await childRoutine();     // runs the child; resumes here when it has finished
//     }
//
// Component::startRoutine runs the body synchronously up to its first suspension. A waiting
// routine never resumes inside the co_await that suspended it: conditions (time, predicates,
// requests) are checked from the next frame's routine stage on; EndOfFrame resumes at the
// end-of-frame stage of the current frame. Stopping a routine destroys its coroutine frames at
// once (locals' destructors run), or right after its current step when it stops itself.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Time;
class RoutineScheduler;
struct RoutineState;

// Awaitables.
struct NextFrame {};
struct EndOfFrame {};
struct WaitForSeconds {
    float seconds = 0;  // scaled game time
};
struct WaitForSecondsRealtime {
    float seconds = 0;  // unscaled time
};
struct WaitUntil {
    std::function<bool()> predicate;
};

// Anything with `bool isDone() const` can be awaited, by reference or through a shared_ptr.
template <class T>
concept RoutineRequest = requires(const T& t) {
    { t.isDone() } -> std::convertible_to<bool>;
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind : uint8_t { None, NextFrame, EndOfFrame, Seconds, SecondsRealtime, Until, Request };
    Kind kind = Kind::None;
    double until = 0;
    std::function<bool()> predicate;
    const void* request = nullptr;
    bool (*requestDone)(const void*) = nullptr;
    std::shared_ptr<const void> keepAlive;

    static RoutineWait of(Kind kind) {
        RoutineWait wait;
        wait.kind = kind;
        return wait;
    }
};

// The coroutine return type. Move-only; owns its coroutine frame until it is started (or
// awaited as a child), after which the scheduler owns it.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle release() { return std::exchange(handle_, {}); }
    Handle handle_;
};

namespace detail {

// Suspends the routine and hands it to the scheduler with what it waits for.
struct WaitAwaiter {
    RoutineState* state;
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> self);
    void await_resume() const noexcept {}
};

// Runs a child routine in the same routine; resumes the parent when the child finishes and
// passes on an exception that escaped the child.
struct ChildAwaiter {
    RoutineState* state;
    Routine::Handle child;
    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent);
    void await_resume();
};

}  // namespace detail

struct Routine::promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;  // the parent routine, for a child
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle self) noexcept {
            auto next = self.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    detail::WaitAwaiter await_transform(NextFrame) { return {state, RoutineWait::of(RoutineWait::Kind::NextFrame)}; }
    detail::WaitAwaiter await_transform(EndOfFrame) { return {state, RoutineWait::of(RoutineWait::Kind::EndOfFrame)}; }
    detail::WaitAwaiter await_transform(WaitForSeconds w);
    detail::WaitAwaiter await_transform(WaitForSecondsRealtime w);
    detail::WaitAwaiter await_transform(WaitUntil w) {
        RoutineWait wait = RoutineWait::of(RoutineWait::Kind::Until);
        wait.predicate = std::move(w.predicate);
        return {state, std::move(wait)};
    }
    template <RoutineRequest T>
    detail::WaitAwaiter await_transform(const T& request) {
        RoutineWait wait = RoutineWait::of(RoutineWait::Kind::Request);
        wait.request = &request;
        wait.requestDone = [](const void* r) { return static_cast<bool>(static_cast<const T*>(r)->isDone()); };
        return {state, std::move(wait)};
    }
    template <RoutineRequest T>
    detail::WaitAwaiter await_transform(std::shared_ptr<T> request) {
        RoutineWait wait = await_transform(*request).wait;
        wait.keepAlive = std::move(request);
        return {state, std::move(wait)};
    }
    detail::ChildAwaiter await_transform(Routine&& child) { return {state, child.release()}; }
};

// Shared view of a started routine; copies refer to the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // True once the routine has finished, failed or been stopped (and for an empty handle).
    bool isDone() const;
    void stop();
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

private:
    friend class RoutineScheduler;
    friend class Component;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
    std::shared_ptr<RoutineState> state_;
};

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    Routine::Handle top;
    std::coroutine_handle<> current;               // the innermost frame to resume
    std::vector<Routine::Handle> children;         // running child frames, innermost last
    RoutineWait wait;
    uint64_t queuedInFrame = 0;
    bool running = false;
    bool done = false;
};

// Resumes the routines of one scene. Owned by the Scene; driven by the Engine's frame loop.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts `routine` for `owner` and runs it up to its first suspension.
    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineState& state);

    // Frame loop: a new frame begins; the routine stage; the end-of-frame stage.
    void beginFrame() { ++frame_; }
    void resumeWaiting();
    void resumeEndOfFrame();

    size_t waitingCount() const { return waiting_.size() + endOfFrame_.size(); }
    const Time& time() const { return time_; }

private:
    friend struct detail::WaitAwaiter;
    void suspend(RoutineState& state, RoutineWait&& wait);
    bool ready(const RoutineState& state) const;
    void resume(RoutineState& state);
    void destroyFrames(RoutineState& state);
    void finish(RoutineState& state);

    const Time& time_;
    uint64_t frame_ = 0;  // frames begun so far
    std::vector<std::shared_ptr<RoutineState>> waiting_, waitingScratch_;
    std::vector<std::shared_ptr<RoutineState>> endOfFrame_, endOfFrameScratch_;
};

}  // namespace engine
