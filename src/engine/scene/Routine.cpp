/*
 * Runs a component's coroutines step by step. start() takes the frame over from the Routine and
 * runs its first step; after that each wait files the shared RoutineState in one of two lists, and
 * the matching stage swaps that list out, resumes what is due and lets new waits collect in the
 * fresh one. Whether a routine ends, fails or is stopped, it goes through finish(), which unlinks
 * it from its owner and destroys its frames. The done and running flags decide whether a stop does
 * this at once or after the current step.
 */
#include "engine/scene/Routine.h"

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

#include <algorithm>

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without the self check, a self-move would destroy the very frame it is meant to keep.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    // Starting or awaiting a routine empties handle_, so only a frame still owned here is
    // destroyed.
    if (handle_) handle_.destroy();
}

namespace detail {

void WaitAwaiter::await_suspend(std::coroutine_handle<> self) {
    // This may be a child's frame; resume() continues exactly here, not at the top routine.
    state->current = self;
    state->scheduler->suspend(*state, std::move(wait));
}

std::coroutine_handle<> ChildAwaiter::await_suspend(std::coroutine_handle<> parent) {
    auto& promise = child.promise();
    promise.state = state;
    promise.continuation = parent;
    // The state owns the child frame from here on, so a stop can destroy it. With A awaiting B and
    // B awaiting C, the list is [B, C].
    state->children.push_back(child);
    state->current = child;
    // Handing back the handle runs the child's body at once, without a trip through the scheduler.
    return child;
}

void ChildAwaiter::await_resume() {
    if (!child) return;
    // The exception lives in the child's promise, so it is copied out before destroy() frees that
    // frame. The child also leaves the list first, or destroyFrames() would destroy it again.
    std::exception_ptr failure = child.promise().exception;
    auto& stack = state->children;
    if (!stack.empty() && stack.back() == child) stack.pop_back();
    child.destroy();
    child = {};
    if (failure) std::rethrow_exception(failure);
}

}  // namespace detail

detail::WaitAwaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    RoutineWait wait = RoutineWait::of(RoutineWait::Kind::Seconds);
    // At time 10.0 a wait of 0.5 gives 10.5, and the first later frame whose time has reached that
    // resumes the routine. A wait of 0 still lasts until the next frame, because ready() refuses
    // the current one.
    wait.until = state->scheduler->time().time() + w.seconds;
    return {state, std::move(wait)};
}

detail::WaitAwaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    RoutineWait wait = RoutineWait::of(RoutineWait::Kind::SecondsRealtime);
    wait.until = state->scheduler->time().unscaledTime() + w.seconds;
    return {state, std::move(wait)};
}

bool RoutineHandle::isDone() const { return !state_ || state_->done; }

void RoutineHandle::stop() {
    if (state_ && !state_->done) state_->scheduler->stop(*state_);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto* list : {&waiting_, &endOfFrame_})
        for (auto& state : *list)
            if (!state->done) stop(*state);
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    auto state = std::make_shared<RoutineState>();
    state->scheduler = this;
    state->owner = &owner;
    state->top = routine.release();
    state->top.promise().state = state.get();
    state->current = state->top;
    // Listed before the first step runs: if the body ends within that step, finish() finds the
    // handle and removes it, and the caller gets a handle that is already done.
    owner.routines_.push_back(RoutineHandle(state));
    resume(*state);
    return RoutineHandle(std::move(state));
}

void RoutineScheduler::stop(RoutineState& state) {
    if (state.done) return;
    // The entry in the waiting list stays behind; the stages skip it because done is set.
    state.done = true;
    // A routine that stops itself keeps running until its next suspension; its frames go then.
    if (!state.running) finish(state);
}

void RoutineScheduler::suspend(RoutineState& state, RoutineWait&& wait) {
    if (state.done) return;  // stopped during this step: resume() cleans up
    state.wait = std::move(wait);
    state.queuedInFrame = frame_;
    auto& list = state.wait.kind == RoutineWait::Kind::EndOfFrame ? endOfFrame_ : waiting_;
    list.push_back(state.shared_from_this());
}

bool RoutineScheduler::ready(const RoutineState& state) const {
    // A routine suspended in frame 7 is stamped 7, so its condition is first checked in frame 8.
    if (state.queuedInFrame >= frame_) return false;  // suspended during this frame's earlier stages
    const RoutineWait& w = state.wait;
    switch (w.kind) {
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::Seconds: return time_.time() >= w.until;
        case RoutineWait::Kind::SecondsRealtime: return time_.unscaledTime() >= w.until;
        case RoutineWait::Kind::Until: return !w.predicate || w.predicate();
        case RoutineWait::Kind::Request: return w.requestDone(w.request);
        case RoutineWait::Kind::EndOfFrame:
        case RoutineWait::Kind::None: return true;
    }
    return true;
}

void RoutineScheduler::resumeWaiting() {
    // Routines that suspend again while this list is walked land in the fresh list.
    waiting_.swap(waitingScratch_);
    for (auto& entry : waitingScratch_) {
        RoutineState& state = *entry;
        if (state.done) continue;
        bool isReady;
        try {
            isReady = ready(state);
        } catch (const std::exception& e) {
            isReady = false;
            log::error("routine wait condition failed: {}", e.what());
            // A condition that throws ends its own routine only; the rest of the list is still
            // walked.
            stop(state);
            continue;
        }
        if (isReady)
            resume(state);
        else
            waiting_.push_back(std::move(entry));
    }
    waitingScratch_.clear();
}

void RoutineScheduler::resumeEndOfFrame() {
    endOfFrame_.swap(endOfFrameScratch_);
    // No ready() check here, since these routines resume in the frame that queued them. One that
    // awaits EndOfFrame again lands in the fresh list and waits for the next call.
    for (auto& entry : endOfFrameScratch_)
        if (!entry->done) resume(*entry);
    endOfFrameScratch_.clear();
}

void RoutineScheduler::resume(RoutineState& state) {
    // Keeps the state alive if resuming destroys the owner and with it the owner's handle.
    auto keep = state.shared_from_this();
    // The wait is over, so the predicate's captures and the hold on the request are released
    // before the body goes on.
    state.wait.predicate = nullptr;
    state.wait.keepAlive.reset();
    state.running = true;
    state.current.resume();
    state.running = false;
    if (state.top.done()) {
        // A child's exception arrives here only if its parents let it through. After a self-stop
        // it is dropped without a log.
        if (auto failure = state.top.promise().exception; failure && !state.done) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                Component* owner = state.owner;
                log::error("exception in routine of {} on '{}': {}", owner ? owner->typeName() : "?",
                           owner && owner->gameObject() ? owner->gameObject()->name() : "?", e.what());
            } catch (...) {
                log::error("unknown exception in routine");
            }
        }
        state.done = true;
        finish(state);
    } else if (state.done) {
        finish(state);  // stopped while it ran
    }
}

void RoutineScheduler::destroyFrames(RoutineState& state) {
    // Innermost first, so each frame's locals go before those of the routine that awaited it.
    while (!state.children.empty()) {
        auto child = state.children.back();
        // Unlisted before destroy(), so a local's destructor that reaches this state again does
        // not find the dying frame.
        state.children.pop_back();
        child.destroy();
    }
    if (auto top = std::exchange(state.top, {})) top.destroy();
    state.current = {};
}

void RoutineScheduler::finish(RoutineState& state) {
    // Erasing the owner's handle may drop the last other reference to the state. A repeated call
    // finds no owner and no frames and changes nothing.
    auto keep = state.shared_from_this();
    Component* owner = std::exchange(state.owner, nullptr);
    if (owner) {
        auto& list = owner->routines_;
        auto it = std::find_if(list.begin(), list.end(), [&](const RoutineHandle& h) { return h.state_.get() == &state; });
        if (it != list.end()) list.erase(it);
    }
    destroyFrames(state);
}

}  // namespace engine
