#pragma once
// The quality the game runs at: one of six named levels, and the settings that scripts tune
// within it. The window reads vSyncCount when it next presents a frame; the renderer reads
// antiAliasing (samples per pixel) when it makes a render target, so a change reaches targets
// made after it; shadowDistance is stored for the renderer's shadow pass. Main thread only.
#include <array>
#include <string>
#include <string_view>

namespace engine {

class QualitySettings {
public:
    // The levels, lowest first; a level is its index in this list.
    static constexpr std::array<std::string_view, 6> kLevelNames{"Lowest", "Low", "Medium", "High", "Higher", "Highest"};
    static constexpr int kDefaultLevel = 3;  // "High"
    static constexpr int kMaxVSyncCount = 4;

    static QualitySettings& instance();

    int level() const { return level_; }
    // Out-of-range levels raise std::out_of_range. Expensive changes (the anti-aliasing of a
    // level) are applied only when asked: otherwise the level keeps the current antiAliasing.
    void setLevel(int level, bool applyExpensiveChanges = true);

    // Vertical blanks to wait between frames: 0 (do not wait) to 4.
    int vSyncCount() const { return vSyncCount_; }
    void setVSyncCount(int count);  // out of 0-4: std::out_of_range
    // Samples per pixel for the targets made from now on: 0 (off), 2, 4 or 8.
    int antiAliasing() const { return antiAliasing_; }
    void setAntiAliasing(int samples);  // any other count: std::out_of_range
    // How far from the camera shadows are drawn, in world units; negative is taken as 0.
    float shadowDistance() const { return shadowDistance_; }
    void setShadowDistance(float distance) { shadowDistance_ = distance > 0 ? distance : 0; }

    // The settings as a new process starts with them (tests put them back with it).
    void reset();

private:
    QualitySettings() { reset(); }

    int level_ = kDefaultLevel;
    int vSyncCount_ = 1;
    int antiAliasing_ = 0;
    float shadowDistance_ = 0;
};

}  // namespace engine
