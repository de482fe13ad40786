#pragma once
// Frame timing as the scene sees it. Written by the frame loop only.
#include <cstdint>

namespace engine {

class Time {
public:
    float deltaTime() const { return deltaTime_; }                  // scaled, seconds
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }  // real, seconds
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    double time() const { return time_; }                           // scaled game time since start
    double unscaledTime() const { return unscaledTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float step) { if (step > 0) fixedDeltaTime_ = step; }
    double fixedTime() const { return fixedTime_; }
    int64_t frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }  // <= 0: no pacing
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Longest scaled step a single frame may take (guards against a stalled frame).
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    // True while the physics steps of a frame run (deltaTime then reads the fixed step).
    bool inFixedTimeStep() const { return inFixedStep_; }
    // When positive, every frame advances by exactly this many seconds of real (and, times the
    // time scale, game) time, whatever the clock says: runs become repeatable. 0: the clock.
    float fixedFrameDelta() const { return fixedFrameDelta_; }
    void setFixedFrameDelta(float seconds) { fixedFrameDelta_ = seconds > 0 ? seconds : 0; }

private:
    friend class Engine;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
    float fixedDeltaTime_ = 0.02f, maximumDeltaTime_ = 1.0f / 3.0f, fixedFrameDelta_ = 0;
    int64_t frameCount_ = 0;
    int targetFrameRate_ = -1;
    bool inFixedStep_ = false;
};

}  // namespace engine
