// The quality level and its settings for scripts: Engine.QualitySettings.
#include "engine/base/QualitySettings.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

#include <lua.hpp>

#include <optional>

namespace engine {
namespace {
QualitySettings& quality() { return QualitySettings::instance(); }

// The level names as a new array, lowest first (level 0 is at index 1).
int levelNames(lua_State* L) {
    lua_createtable(L, static_cast<int>(QualitySettings::kLevelNames.size()), 0);
    int index = 1;
    for (std::string_view name : QualitySettings::kLevelNames) {
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, index++);
    }
    return 1;
}
}  // namespace

void registerQualitySettings(LuaState& lua) {
    ClassBinder<QualitySettings>(lua, "QualitySettings", "Engine")
        .rawFunction("getNames", &levelNames)
        .staticFunction("getQualityLevel", [] { return quality().level(); })
        // Expensive changes are applied unless the second argument is false.
        .staticFunction("setQualityLevel",
                        [](int level, std::optional<bool> applyExpensiveChanges) {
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
