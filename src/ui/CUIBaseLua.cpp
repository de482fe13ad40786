// What scripts see of CUIBase: the panel table, the shared last-click slot and the bindings of
// controls. Trailing arguments a script leaves out (the table, the sound) are absent.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"
#include "ui/CUIBase.h"
#include "ui/CUIBaseLua.h"

#include <optional>

namespace quillmoor {
namespace {
engine::LuaTable orUnset(std::optional<engine::LuaTable> lt) { return lt.value_or(engine::LuaTable()); }
}  // namespace

void registerCUIBase(engine::LuaState& lua) {
    using engine::GameObject;
    using engine::LuaFunction;
    using engine::LuaTable;
    using OptTable = std::optional<LuaTable>;
    engine::ClassBinder<CUIBase>(lua, "CUIBase")
        .base<engine::Component>()
        .componentClass()
        .function("SetOpenCallArgs",
                  [](CUIBase& b, OptTable args) { b.SetOpenCallArgs(orUnset(std::move(args))); })
        .function("AddSliderOnValueChanged",
                  [](CUIBase& b, GameObject* go, LuaFunction f, OptTable lt) {
                      b.AddSliderOnValueChanged(go, std::move(f), orUnset(std::move(lt)));
                  })
        .function("AddToggleOnVlaueChanged",
                  [](CUIBase& b, GameObject* go, LuaFunction f, OptTable lt) {
                      b.AddToggleOnVlaueChanged(go, std::move(f), orUnset(std::move(lt)));
                  })
        .function("AddDropdownOnValueChanged",
                  [](CUIBase& b, GameObject* go, LuaFunction f, OptTable lt) {
                      b.AddDropdownOnValueChanged(go, std::move(f), orUnset(std::move(lt)));
                  })
        .function("AddInputFieldOnValueChanged",
                  [](CUIBase& b, GameObject* go, LuaFunction f, OptTable lt) {
                      b.AddInputFieldOnValueChanged(go, std::move(f), orUnset(std::move(lt)));
                  })
        .function(
            "AddClick",
            [](CUIBase& b, GameObject* go, LuaFunction f, OptTable lt, std::optional<std::string> soundName) {
                b.AddClick(go, std::move(f), orUnset(std::move(lt)), std::move(soundName));
            })
        .function("RemoveClick", &CUIBase::RemoveClick)
        .function("AddEndEdit", [](CUIBase& b, GameObject* go, LuaFunction f,
                                   OptTable lt) { b.AddEndEdit(go, std::move(f), orUnset(std::move(lt))); })
        .property("luaTab", &CUIBase::luaTab, &CUIBase::luaTab)
        .staticProperty(
            "lastClickObject", [] { return CUIBase::lastClickObject.get(); },
            [](GameObject* go) { CUIBase::lastClickObject = engine::ObjectRef<GameObject>(go); });
}

}  // namespace quillmoor
