/*
 * Drives the frame loop: each frame updates the clock, then alternates the scene's own work with
 * the handlers plugged into each stage. Handlers sit in one list per stage, sorted by position,
 * and changes made while a list is being walked are held back until the walk ends. run() repeats
 * frames with measured time until a limit or a quit request, then delivers the quit hooks.
 * Exceptions from handlers are logged, so the remaining handlers and stages still run.
 */
#include "engine/scene/Engine.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {
namespace {

Engine* currentEngine = nullptr;

const char* stageName(Stage stage) {
    switch (stage) {
        case Stage::Input: return "input";
        case Stage::Messages: return "messages";
        case Stage::Physics: return "physics";
        case Stage::Update: return "update";
        case Stage::Routines: return "routines";
        case Stage::Tween: return "tween";
        case Stage::Animation: return "animation";
        case Stage::LateUpdate: return "late update";
        case Stage::UiRebuild: return "UI rebuild";
        case Stage::Draw: return "draw";
        case Stage::EndOfFrame: return "end of frame";
        case Stage::Pacing: return "pacing";
    }
    return "?";
}

}  // namespace

// Engines nest like a stack: each one remembers the engine that was current before it and puts it
// back on destruction, so the newest should be destroyed first.
Engine::Engine() : scene_(std::make_unique<Scene>(time_)), previous_(currentEngine) { currentEngine = this; }

Engine::~Engine() {
    // The world goes first, while current() still answers for hooks that run on the way out.
    scene_.reset();
    if (currentEngine == this) currentEngine = previous_;
}

Engine* Engine::current() { return currentEngine; }

void Engine::requestQuit(int exitStatus) {
    quitRequested_ = true;
    if (exitStatus_ == 0) exitStatus_ = exitStatus;
}

void Engine::insertByPosition(HandlerList& list, std::unique_ptr<Handler> handler) {
    // Finds the first handler with a greater position, so equal positions keep the order of
    // adding: a new 20 in a list of 10, 20, 50 lands just before 50.
    auto after = std::upper_bound(list.handlers.begin(), list.handlers.end(), handler->position,
                                  [](StagePosition p, const auto& h) { return p < h->position; });
    list.handlers.insert(after, std::move(handler));
}

int Engine::addStageHandler(Stage stage, StagePosition position, std::function<void()> handler) {
    int id = nextHandlerId_++;
    HandlerList& list = stages_[static_cast<int>(stage)];
    auto boxed = std::make_unique<Handler>(Handler{id, position, false, std::move(handler)});
    // Inserting during the walk would shift the handlers still to run.
    if (list.walking > 0) {
        list.added.push_back(std::move(boxed));
        list.dirty = true;
    } else {
        insertByPosition(list, std::move(boxed));
    }
    return id;
}

void Engine::removeStageHandler(int id) {
    for (HandlerList& list : stages_)
        for (auto* handlers : {&list.handlers, &list.added})
            for (auto& h : *handlers)
                if (h->id == id && !h->removed) {
                    // During the walk (perhaps from inside this very handler) only mark it.
                    h->removed = true;
                    list.dirty = true;
                    // settle() rewrites the vectors these loops are iterating, so the search has
                    // to end right after it.
                    if (list.walking == 0) settle(list);
                    return;
                }
}

// Runs only when no walk is in progress. A handler both added and removed during the same walk is
// dropped here without ever having been called.
void Engine::settle(HandlerList& list) {
    std::erase_if(list.handlers, [](const auto& h) { return h->removed; });
    for (auto& h : list.added)
        if (!h->removed) insertByPosition(list, std::move(h));
    list.added.clear();
    list.dirty = false;
}

void Engine::runStage(Stage stage) {
    HandlerList& list = stages_[static_cast<int>(stage)];
    // A count and not a flag: if a handler causes the same stage to run again, only the outermost
    // walk settles the list.
    ++list.walking;
    for (size_t i = 0; i < list.handlers.size(); ++i) {
        Handler& h = *list.handlers[i];
        if (h.removed || !h.call) continue;
        try {
            h.call();
        } catch (const std::exception& e) {
            log::error("exception in {} stage handler: {}", stageName(stage), e.what());
        } catch (...) {
            log::error("unknown exception in {} stage handler", stageName(stage));
        }
    }
    if (--list.walking == 0 && list.dirty) settle(list);
}

void Engine::runFrame(float realDeltaSeconds) {
    Scene& scene = *scene_;
    const float fixedFrame = time_.fixedFrameDelta();
    const float real = fixedFrame > 0 ? fixedFrame : std::max(0.0f, realDeltaSeconds);
    // For example, a real delta of 0.5 with a maximum of 0.1 and a time scale of 2 gives 0.2,
    // while the unscaled delta stays 0.5. A time scale of 0 stops scaled time, yet update still
    // runs.
    const float scaled = (fixedFrame > 0 ? real : std::min(real, time_.maximumDeltaTime_)) * time_.timeScale_;
    time_.unscaledDeltaTime_ = real;
    time_.unscaledTime_ += real;
    time_.deltaTime_ = scaled;
    time_.time_ += scaled;
    scene.routines_.beginFrame();

    runStage(Stage::Input);
    scene.deliverMessages();
    runStage(Stage::Messages);

    // As many fixed steps as fit in the scaled time that has passed.
    const float step = time_.fixedDeltaTime_;
    // The small tolerance keeps rounding in the sums from postponing a step that is due. With both
    // clocks at 0, a step of 0.02 and 0.05 of scaled time, two steps run and fixedTime_ reaches
    // 0.04; the remaining 0.01 counts towards the next frame.
    if (time_.fixedTime_ + step <= time_.time_ + 1e-6) {
        time_.inFixedStep_ = true;
        // Code that reads deltaTime_ during a fixed step sees the step length; the frame's own
        // delta is restored after the loop, before update runs.
        time_.deltaTime_ = step;
        while (time_.fixedTime_ + step <= time_.time_ + 1e-6) {
            time_.fixedTime_ += step;
            scene.runStarts();  // start comes before a component's first fixedUpdate too
            scene.runFixedUpdate();
            runStage(Stage::Physics);
        }
        time_.inFixedStep_ = false;
        time_.deltaTime_ = scaled;
    }

    // Needed again here, since a frame may have had no fixed step, and the steps may have created
    // new components.
    scene.runStarts();
    scene.runUpdate();
    runStage(Stage::Update);
    scene.routines_.resumeWaiting();
    runStage(Stage::Routines);
    runStage(Stage::Tween);
    runStage(Stage::Animation);
    scene.runLateUpdate();
    runStage(Stage::LateUpdate);
    runStage(Stage::UiRebuild);
    runStage(Stage::Draw);
    scene.routines_.resumeEndOfFrame();
    // Deferred destroys wait until drawing and end-of-frame routines are done, so those can still
    // use an object whose destruction was requested earlier in the frame.
    scene.flushDestroys();
    runStage(Stage::EndOfFrame);
    runStage(Stage::Pacing);
    ++time_.frameCount_;
}

int Engine::run(int maxFrames, bool pacing) {
    using Clock = std::chrono::steady_clock;
    int frames = 0;
    Clock::time_point last = Clock::now();
    bool first = true;
    while (!quitRequested_ && (maxFrames <= 0 || frames < maxFrames)) {
        Clock::time_point frameStart = Clock::now();
        float real;
        if (first) {
            // No previous frame to measure: assume one frame of the target rate.
            real = time_.targetFrameRate() > 0 ? 1.0f / static_cast<float>(time_.targetFrameRate()) : 0.0f;
            first = false;
        } else {
            real = std::chrono::duration<float>(frameStart - last).count();
        }
        // Time is measured from frame start to frame start, so a delta includes the previous
        // frame's work and its wait.
        last = frameStart;
        runFrame(real);
        ++frames;
        if (pacing && time_.targetFrameRate() > 0 && !quitRequested_) {
            auto period = std::chrono::duration<double>(1.0 / time_.targetFrameRate());
            // The deadline counts from the frame's start: at 50 frames per second the period is 20
            // ms, so 15 ms of work leaves a wait of 5 ms, and 25 ms of work leaves none.
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(period));
        }
    }
    applicationQuit();
    return frames;
}

void Engine::applicationQuit() {
    if (quitDelivered_) return;
    // Set before the hooks run, so a hook that calls this again returns at once.
    quitDelivered_ = true;
    scene_->applicationQuit();
}

}  // namespace engine
