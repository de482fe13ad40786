/*
 * Holds one process-wide set of quality values, where choosing a level overwrites the individually
 * tuned shadow distance and, on request, the anti-aliasing. Setters check their argument before
 * writing, so a rejected value leaves the settings unchanged.
 */
#include "engine/base/QualitySettings.h"

#include <stdexcept>
#include <string>

namespace engine {
namespace {

// What each level brings: its anti-aliasing and shadow distance.
struct LevelDefaults {
    int antiAliasing;
    float shadowDistance;
};
// Indexed by level, in the order of kLevelNames; a row left out would compile and read as zeros.
constexpr std::array<LevelDefaults, QualitySettings::kLevelNames.size()> kLevels{{
    {0, 15}, {0, 20}, {0, 40}, {2, 70}, {4, 120}, {8, 150},
}};

}  // namespace

QualitySettings& QualitySettings::instance() {
    static QualitySettings settings;
    return settings;
}

void QualitySettings::setLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= static_cast<int>(kLevelNames.size()))
        throw std::out_of_range("QualitySettings: levels are 0 to " + std::to_string(kLevelNames.size() - 1) +
                                ", got " + std::to_string(level));
    level_ = level;
    shadowDistance_ = kLevels[level].shadowDistance;
    // From level 3, setLevel(4, false) gives shadow distance 120 but keeps antiAliasing at 2.
    if (applyExpensiveChanges) antiAliasing_ = kLevels[level].antiAliasing;
}

void QualitySettings::setVSyncCount(int count) {
    if (count < 0 || count > kMaxVSyncCount)
        throw std::out_of_range("QualitySettings: vSyncCount is 0 to 4, got " + std::to_string(count));
    vSyncCount_ = count;
}

void QualitySettings::setAntiAliasing(int samples) {
    if (samples != 0 && samples != 2 && samples != 4 && samples != 8)
        throw std::out_of_range("QualitySettings: antiAliasing is 0, 2, 4 or 8, got " + std::to_string(samples));
    antiAliasing_ = samples;
}

void QualitySettings::reset() {
    // Levels do not cover vSyncCount, so it is restored separately.
    vSyncCount_ = 1;
    setLevel(kDefaultLevel);
}

}  // namespace engine
