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
        case Stage::Physics: return "physics";
        case Stage::Tween: return "tween";
        case Stage::UiRebuild: return "UI rebuild";
        case Stage::Draw: return "draw";
    }
    return "?";
}

}  // namespace

Engine::Engine() : scene_(std::make_unique<Scene>(time_)), previous_(currentEngine) { currentEngine = this; }

Engine::~Engine() {
    // The world goes first, while current() still answers for hooks that run on the way out.
    scene_.reset();
    if (currentEngine == this) currentEngine = previous_;
}

Engine* Engine::current() { return currentEngine; }

int Engine::addStageHandler(Stage stage, std::function<void()> handler) {
    int id = nextHandlerId_++;
    stages_[static_cast<int>(stage)].handlers.push_back(std::make_unique<Handler>(Handler{id, false, std::move(handler)}));
    return id;
}

void Engine::removeStageHandler(int id) {
    for (HandlerList& list : stages_)
        for (auto& h : list.handlers)
            if (h->id == id && !h->removed) {
                // During the walk (perhaps from inside this very handler) only mark it.
                h->removed = true;
                list.dirty = true;
                if (list.walking == 0) {
                    std::erase_if(list.handlers, [](const auto& x) { return x->removed; });
                    list.dirty = false;
                }
                return;
            }
}

void Engine::runStage(Stage stage) {
    HandlerList& list = stages_[static_cast<int>(stage)];
    ++list.walking;
    // Handlers added during the walk run from the next time on.
    const size_t count = list.handlers.size();
    for (size_t i = 0; i < count; ++i) {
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
    if (--list.walking == 0 && list.dirty) {
        std::erase_if(list.handlers, [](const auto& x) { return x->removed; });
        list.dirty = false;
    }
}

void Engine::runFrame(float realDeltaSeconds) {
    Scene& scene = *scene_;
    float real = std::max(0.0f, realDeltaSeconds);
    float scaled = std::min(real, time_.maximumDeltaTime_) * time_.timeScale_;
    time_.unscaledDeltaTime_ = real;
    time_.unscaledTime_ += real;
    time_.deltaTime_ = scaled;
    time_.time_ += scaled;
    scene.routines_.beginFrame();

    // (1) input, then the messages queued since the last frame
    runStage(Stage::Input);
    scene.deliverMessages();

    // (2) physics: as many fixed steps as fit in the scaled time that has passed
    const float step = time_.fixedDeltaTime_;
    if (time_.fixedTime_ + step <= time_.time_ + 1e-6) {
        time_.inFixedStep_ = true;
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

    // (3) start, update
    scene.runStarts();
    scene.runUpdate();
    // (4) routines waiting on the next frame, seconds, predicates or requests
    scene.routines_.resumeWaiting();
    // (5) tweens
    runStage(Stage::Tween);
    // (6) lateUpdate
    scene.runLateUpdate();
    // (7) UI rebuild, (8) draw
    runStage(Stage::UiRebuild);
    runStage(Stage::Draw);
    // (9) end-of-frame routines
    scene.routines_.resumeEndOfFrame();
    // (10) deferred destroys
    scene.flushDestroys();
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
        last = frameStart;
        runFrame(real);
        ++frames;
        if (pacing && time_.targetFrameRate() > 0 && !quitRequested_) {
            auto period = std::chrono::duration<double>(1.0 / time_.targetFrameRate());
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(period));
        }
    }
    applicationQuit();
    return frames;
}

void Engine::applicationQuit() {
    if (quitDelivered_) return;
    quitDelivered_ = true;
    scene_->applicationQuit();
}

}  // namespace engine
