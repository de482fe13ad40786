#pragma once
// The frame loop: owns the Scene and the Time and runs one frame in a fixed order of stages.
// Libraries the scene does not know (input, physics, tweens, animation, UI, drawing) plug in as
// stage handlers. One Engine per process in practice; tests make their own.
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// The stages of one frame, in the order they run. In each stage the scene's own work (if it has
// any) comes first, then the stage's handlers.
enum class Stage {
    Input,       // handlers only: device and window events become input state and are handled
    Messages,    // messages queued since the last frame reach their objects
    Physics,     // once per fixed step: fixedUpdate, then the handlers (the physics world steps)
    Update,      // start of new components, update
    Routines,    // routines waiting on the next frame, seconds, predicates or requests resume
    Tween,       // tweens advance
    Animation,   // animators and particles advance
    LateUpdate,  // lateUpdate
    UiRebuild,   // layout and the meshes of dirty UI graphics
    Draw,        // drawing
    EndOfFrame,  // end-of-frame routines, then the deferred destroys
    Pacing,      // the frame is done; run() waits out the frame time after this stage
};
inline constexpr int kStageCount = static_cast<int>(Stage::Pacing) + 1;

// Where a handler runs within its stage: lower positions first. The positions that depend on one
// another are declared here, so that the order inside a frame reads in one place and never
// follows the order in which handlers happened to be added.
enum class StagePosition : int {
    PumpInput = 10,      // Input: the window's events become input state...
    DispatchInput = 20,  // ...which the UI's event system then handles, in the same frame
    DrawFrame = 10,      // Draw: the draw lists are built and drawn...
    PresentFrame = 20,   // ...and then the frame is shown
    Main = 50,           // a handler whose stage holds nothing it must precede or follow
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

    // One frame, stage by stage in the order of Stage. The scaled delta is
    // min(real, maximumDeltaTime) x timeScale; with a fixed frame delta set on the Time, that
    // delta stands for the real one and is not capped.
    void runFrame(float realDeltaSeconds);

    // Runs frames until maxFrames (<= 0: no limit) or requestQuit, measuring real time and,
    // with pacing and a positive target frame rate, waiting out the frame time. Calls
    // applicationQuit on the way out. Returns the number of frames run.
    int run(int maxFrames = 0, bool pacing = true);
    // Ends run() after the current frame. The exit status is that of the first request that
    // gave a non-zero one, so a later plain quit does not hide a failure.
    void requestQuit(int exitStatus = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitStatus() const { return exitStatus_; }
    // onApplicationQuit of every component of every live object, active or not; once.
    void applicationQuit();

    // Handlers of one stage run by position, and in the order they were added only where their
    // positions are equal. A handler added while its stage runs first runs the next time.
    int addStageHandler(Stage stage, StagePosition position, std::function<void()> handler);
    void removeStageHandler(int id);

private:
    struct Handler {
        int id;
        StagePosition position;
        bool removed;
        std::function<void()> call;
    };
    struct HandlerList {
        // Boxed, so a handler that adds handlers does not move the one that is running.
        std::vector<std::unique_ptr<Handler>> handlers;  // by position
        std::vector<std::unique_ptr<Handler>> added;     // while the stage ran; merged after it
        bool dirty = false;
        int walking = 0;
    };
    void runStage(Stage stage);
    static void insertByPosition(HandlerList& list, std::unique_ptr<Handler> handler);
    static void settle(HandlerList& list);

    Time time_;
    std::unique_ptr<Scene> scene_;
    HandlerList stages_[kStageCount];
    int nextHandlerId_ = 1;
    bool quitRequested_ = false;
    int exitStatus_ = 0;
    bool quitDelivered_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
