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
        .function("SetOpenCallArgs", &CUIBase::SetOpenCallArgs)
        .function("AddSliderOnValueChanged", &CUIBase::AddSliderOnValueChanged)
        .function("AddToggleOnVlaueChanged", &CUIBase::AddToggleOnVlaueChanged)
        .function("AddDropdownOnValueChanged", &CUIBase::AddDropdownOnValueChanged)
        .function("AddInputFieldOnValueChanged", &CUIBase::AddInputFieldOnValueChanged)
        .function("AddClick", &CUIBase::AddClick)
        .function("RemoveClick", &CUIBase::RemoveClick)
        .function("AddEndEdit", &CUIBase::AddEndEdit)
        .property("luaTab", &CUIBase::luaTab, &CUIBase::luaTab)
        .staticProperty(
            "lastClickObject", [] { return CUIBase::lastClickObject.get(); },
            [](GameObject* go) { CUIBase::lastClickObject = engine::ObjectRef<GameObject>(go); });
}

}  // namespace quillmoor
