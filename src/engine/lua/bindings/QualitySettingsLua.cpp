// The quality level and its settings for scripts: Engine.QualitySettings.
#include "engine/base/QualitySettings.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {
// The single shared instance, so a change made by one script is seen by every other reader of it.
QualitySettings& quality() { return QualitySettings::instance(); }
}  // namespace

// Levels are passed through as they come, counted from 0, while the list from getNames is a Lua
// array counted from 1. The name at index 3 therefore belongs to level 2, and a script must
// subtract one before calling setQualityLevel.
void registerQualitySettings(LuaState& lua) {
    ClassBinder<QualitySettings>(lua, "QualitySettings", "Engine")
        // Lowest first: level 0 is at index 1.
        .staticFunction("getNames",
                        [] {
                            // Copies the fixed list, so a script that edits its result does not
                            // change kLevelNames.
                            return std::vector<std::string>(QualitySettings::kLevelNames.begin(),
                                                            QualitySettings::kLevelNames.end());
                        })
        .staticFunction("getQualityLevel", [] { return quality().level(); })
        // Expensive changes are applied unless the second argument is false.
        .staticFunction("setQualityLevel",
                        [](int level, std::optional<bool> applyExpensiveChanges) {
                            // setQualityLevel(2) calls setLevel(2, true); only an explicit false
                            // as second argument turns the expensive changes off.
                            quality().setLevel(level, applyExpensiveChanges.value_or(true));
                        },
                        {"index", "applyExpensiveChanges"})
        .staticProperty("vSyncCount", [] { return quality().vSyncCount(); },
                        [](int count) { quality().setVSyncCount(count); })
        .staticProperty("antiAliasing", [] { return quality().antiAliasing(); },
                        [](int samples) { quality().setAntiAliasing(samples); })
        .staticProperty("shadowDistance", [] { return quality().shadowDistance(); },
                        [](float distance) { quality().setShadowDistance(distance); });
}

}  // namespace engine
