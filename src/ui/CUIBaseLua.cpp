// What scripts see of CUIBase: the panel table, the shared last-click slot and the bindings of
// controls. Trailing arguments a script leaves out (the table, the sound) are absent.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"
#include "ui/CUIBase.h"
#include "ui/CUIBaseLua.h"

namespace quillmoor {

void registerCUIBase(engine::LuaState& lua) {
    using engine::GameObject;
    engine::ClassBinder<CUIBase>(lua, "CUIBase")
        .base<engine::Component>()
        .componentClass()
        .function("SetOpenCallArgs", &CUIBase::SetOpenCallArgs, {"args"})
        .function("AddSliderOnValueChanged", &CUIBase::AddSliderOnValueChanged, {"go", "luaFunc", "lt"})
        .function("AddToggleOnVlaueChanged", &CUIBase::AddToggleOnVlaueChanged, {"go", "luaFunc", "lt"})
        .function("AddDropdownOnValueChanged", &CUIBase::AddDropdownOnValueChanged, {"go", "luaFunc", "lt"})
        .function("AddInputFieldOnValueChanged", &CUIBase::AddInputFieldOnValueChanged, {"go", "luaFunc", "lt"})
        .function("AddClick", &CUIBase::AddClick, {"go", "luaFunc", "lt", "soundName"})
        .function("RemoveClick", &CUIBase::RemoveClick, {"go"})
        .function("AddEndEdit", &CUIBase::AddEndEdit, {"go", "luaFunc", "lt"})
        .property("luaTab", &CUIBase::luaTab, &CUIBase::luaTab)
        .staticProperty(
            "lastClickObject", [] { return CUIBase::lastClickObject.get(); },
            [](GameObject* go) { CUIBase::lastClickObject = engine::ObjectRef<GameObject>(go); });
}

}  // namespace quillmoor
