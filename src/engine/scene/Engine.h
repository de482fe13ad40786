#pragma once
// The frame loop: owns the Scene and the Time and runs one frame in a fixed order of stages.
// Libraries the scene does not know (input, physics, tweens, UI, drawing) plug in as stage
// handlers. One Engine per process in practice; tests make their own.
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Where a stage handler runs within the frame.
enum class Stage {
    Input,      // start of the frame, before the queued messages
    Physics,    // once per fixed step, after that step's fixedUpdate
    Tween,      // after update and the routines
    UiRebuild,  // after lateUpdate
    Draw,       // after the UI rebuild
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The most recently constructed engine that still lives (for script bindings); null if none.
    static Engine* current();

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    // One frame: (1) input handlers, queued messages; (2) fixed steps: fixedUpdate, physics
    // handlers; (3) start of new components, update; (4) routines; (5) tween handlers;
    // (6) lateUpdate; (7) UI-rebuild handlers; (8) draw handlers; (9) end-of-frame routines;
    // (10) deferred destroys. The scaled delta is min(real, maximumDeltaTime) x timeScale.
    void runFrame(float realDeltaSeconds);

    // Runs frames until maxFrames (<= 0: no limit) or requestQuit, measuring real time and,
    // with pacing and a positive target frame rate, waiting out the frame time. Calls
    // applicationQuit on the way out. Returns the number of frames run.
    int run(int maxFrames = 0, bool pacing = true);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // onApplicationQuit of every component of every live object, active or not; once.
    void applicationQuit();

    int addStageHandler(Stage stage, std::function<void()> handler);
    void removeStageHandler(int id);

private:
    struct Handler {
        int id;
        bool removed;
        std::function<void()> call;
    };
    struct HandlerList {
        // Boxed, so a handler that adds handlers does not move the one that is running.
        std::vector<std::unique_ptr<Handler>> handlers;
        bool dirty = false;
        int walking = 0;
    };
    void runStage(Stage stage);

    Time time_;
    std::unique_ptr<Scene> scene_;
    HandlerList stages_[5];
    int nextHandlerId_ = 1;
    bool quitRequested_ = false;
    bool quitDelivered_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
