/*
 * Turns control events into script calls. Each Add method returns early for a null or already
 * recorded object, looks up the control, records the object and then adds a listener that holds
 * its own copies of the function and table. The record is made only after the lookup, so an object
 * whose lookup throws stays free to be bound later. The two maps only answer whether an object is
 * bound; the calls themselves go through the listeners.
 */
#include "ui/CUIBase.h"

#include "engine/lua/LuaStack.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <stdexcept>

namespace quillmoor {

engine::ObjectRef<engine::GameObject> CUIBase::lastClickObject;

// One player shared by all panels, built on first use so that it can be set at any point of
// program start. The reference lets setClickSound assign through it.
CUIBase::ClickSound& CUIBase::clickSound() {
    static ClickSound play;
    return play;
}

// The arguments are read only here, so SetOpenCallArgs has no effect on "start" once this has run.
void CUIBase::start() {
    // "start" takes the open arguments spread out.
    engine::callMethodSpreading(luaTab, "start", args_);
    engine::callMethod(luaTab, "afterStart");
}

// Drops this component's own references into Lua; the listeners keep the copies they captured.
void CUIBase::onDestroy() {
    buttons_.clear();
    onValueChangeds_.clear();
    luaTab.release();
    args_.release();
}

bool CUIBase::claim(std::map<int, engine::LuaFunction>& bound, engine::GameObject* go,
                    const engine::LuaFunction& f) {
    if (!go) return false;
    return bound.emplace(go->instanceId(), f).second;
}

// go must not be null; the callers check that first. A failed AddClick on an object named Ok reads
// "CUIBase.AddClick: 'Ok' has no Button".
template <class Control>
Control& CUIBase::control(engine::GameObject* go, const char* operation, const char* what) {
    auto* c = go->getComponent<Control>();
    if (!c)
        throw std::invalid_argument(std::string("CUIBase.") + operation + ": '" + go->name() + "' has no " +
                                    what);
    return *c;
}

void CUIBase::AddClick(engine::GameObject* go, engine::LuaFunction luafunc, engine::LuaTable lt,
                       std::optional<std::string> soundName) {
    // The null test is needed as well, because isClickBound answers false for null.
    if (!go || isClickBound(go)) return;
    auto& button = control<engine::Button>(go, "AddClick", "Button");
    claim(buttons_, go, luafunc);
    std::string sound = soundName.value_or(std::string());
    engine::ObjectRef<engine::GameObject> object(go);
    // The lambda is mutable because the first click may replace its captured sound with the
    // default, which it then keeps.
    button.onClick.addListener([sound, luafunc, lt, object]() mutable {
        if (sound != kNoSound) {
            if (sound.empty()) sound = kDefaultClickSound;
            // The player is fetched at each click, so one set after the binding is still used. The
            // sound starts before the script function runs.
            if (auto& play = clickSound()) play(sound);
        }
        if (lt.isSet())
            luafunc.call(lt, object.get());
        else
            luafunc.call(object.get());
    });
}

// Clears every listener of onClick, not just the one AddClick added, and erases the record so that
// the object can be bound again.
void CUIBase::RemoveClick(engine::GameObject* go) {
    if (!go) return;
    if (auto* button = go->getComponent<engine::Button>()) button->onClick.removeAllListeners();
    buttons_.erase(go->instanceId());
}

void CUIBase::AddEndEdit(engine::GameObject* go, engine::LuaFunction luafunc, engine::LuaTable lt) {
    if (!go || isClickBound(go)) return;
    auto& input = control<engine::InputField>(go, "AddEndEdit", "InputField");
    claim(buttons_, go, luafunc);
    engine::ObjectRef<engine::GameObject> object(go);
    // The edited text is not handed on; the script gets only the object and reads the text itself.
    input.onEndEdit.addListener([luafunc, lt, object](const std::string&) {
        if (lt.isSet())
            luafunc.call(lt, object.get());
        else
            luafunc.call(object.get());
    });
}

void CUIBase::AddSliderOnValueChanged(engine::GameObject* go, engine::LuaFunction luafunc,
                                      engine::LuaTable lt) {
    if (!go || isValueChangeBound(go)) return;
    auto& slider = control<engine::Slider>(go, "AddSliderOnValueChanged", "Slider");
    claim(onValueChangeds_, go, luafunc);
    engine::ObjectRef<engine::GameObject> object(go);
    // The value comes before the object here, but after it for toggles: a slider at 0.5 calls
    // luafunc(lt, 0.5, go), a toggle switched on luafunc(lt, go, true).
    slider.onValueChanged.addListener([luafunc, lt, object](float value) {
        if (lt.isSet())
            luafunc.call(lt, value, object.get());
        else
            luafunc.call(value, object.get());
    });
}

void CUIBase::AddToggleOnVlaueChanged(engine::GameObject* go, engine::LuaFunction luafunc,
                                      engine::LuaTable lt) {
    if (!go || isValueChangeBound(go)) return;
    auto& toggle = control<engine::Toggle>(go, "AddToggleOnVlaueChanged", "Toggle");
    claim(onValueChangeds_, go, luafunc);
    engine::ObjectRef<engine::GameObject> object(go);
    toggle.onValueChanged.addListener([luafunc, lt, object](bool isOn) {
        if (lt.isSet())
            luafunc.call(lt, object.get(), isOn);
        else
            luafunc.call(object.get(), isOn);
    });
}

void CUIBase::AddDropdownOnValueChanged(engine::GameObject* go, engine::LuaFunction luaFunc,
                                        engine::LuaTable lt) {
    if (!go || isValueChangeBound(go)) return;
    auto& dropdown = control<engine::Dropdown>(go, "AddDropdownOnValueChanged", "Dropdown");
    claim(onValueChangeds_, go, luaFunc);
    // The table goes first even when absent: the script then receives nil.
    dropdown.onValueChanged.addListener([luaFunc, lt](int index) { luaFunc.call(lt, index); });
}

void CUIBase::AddInputFieldOnValueChanged(engine::GameObject* go, engine::LuaFunction luafunc,
                                          engine::LuaTable lt) {
    if (!go || isValueChangeBound(go)) return;
    auto& input = control<engine::InputField>(go, "AddInputFieldOnValueChanged", "InputField");
    claim(onValueChangeds_, go, luafunc);
    // The script gets the text without the object, so a function shared by several fields cannot
    // tell them apart by its arguments.
    input.onValueChanged.addListener([luafunc, lt](const std::string& text) {
        if (lt.isSet())
            luafunc.call(lt, text);
        else
            luafunc.call(text);
    });
}

}  // namespace quillmoor
