// The process's preference store for scripts: Engine.Prefs.
#include "engine/base/Application.h"
#include "engine/base/Preferences.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

#include <optional>
#include <stdexcept>

namespace engine {
namespace {
Preferences& prefs() {
    Preferences* store = Application::instance().preferences();
    if (store == nullptr) throw std::runtime_error("no preference store is open");
    return *store;
}
}  // namespace

// Only static functions are bound, and they act on the one store the Application holds. The result
// of save goes back to the script.
void registerPreferences(LuaState& lua) {
    ClassBinder<Preferences>(lua, "Prefs", "Engine")
        .staticFunction("hasKey", [](std::string_view key) { return prefs().hasKey(key); }, {"key"})
        .staticFunction("deleteKey", [](std::string_view key) { prefs().deleteKey(key); }, {"key"})
        .staticFunction("deleteAll", [] { prefs().deleteAll(); })
        .staticFunction("getInt", [](std::string_view key, std::optional<int> fallback) {
            // Without a fallback 0 is passed: getInt("lives") hands the store 0, getInt("lives",
            // 3) hands it 3.
            return prefs().getInt(key, fallback.value_or(0));
        }, {"key", "fallback"})
        .staticFunction("setInt", [](std::string_view key, int value) { prefs().setInt(key, value); }, {"key", "value"})
        .staticFunction("getFloat", [](std::string_view key, std::optional<float> fallback) {
            // As for getInt, with 0.0 standing in for a missing fallback.
            return prefs().getFloat(key, fallback.value_or(0.0f));
        }, {"key", "fallback"})
        .staticFunction("setFloat", [](std::string_view key, float value) { prefs().setFloat(key, value); }, {"key", "value"})
        .staticFunction("getString", [](std::string_view key, std::optional<std::string> fallback) {
            // A missing fallback becomes an empty string, not nil.
            return prefs().getString(key, fallback.value_or(std::string()));
        }, {"key", "fallback"})
        .staticFunction("setString", [](std::string_view key, std::string_view value) { prefs().setString(key, value); }, {"key", "value"})
        .staticFunction("save", [] { return prefs().save(); });
}

}  // namespace engine
