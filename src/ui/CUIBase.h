#pragma once
// The component of a script-driven panel. Before the panel's first frame it calls the panel
// table's "start" (with the arguments of SetOpenCallArgs) and then "afterStart". Scripts bind the
// panel's controls to Lua functions through it: a click (with its sound), the end of an input
// field's editing, and the value changes of sliders, toggles, dropdowns and input fields. Each
// object is bound once: clicks and end-edits share one record, the value changes another, and a
// second binding in the same record is ignored.
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quillmoor {

class CUIBase : public engine::Component {
    QM_COMPONENT(CUIBase)
public:
    // The sound a click plays when its binding names none; "-1" names silence.
    static constexpr const char* kDefaultClickSound = "buttonClickCommon";
    static constexpr const char* kNoSound = "-1";

    // Plays a click sound by name. The shell sets it when it assembles itself; unset, clicks are
    // silent.
    using ClickSound = std::function<void(const std::string& name)>;
    static void setClickSound(ClickSound play) { clickSound() = std::move(play); }

    engine::LuaTable luaTab;
    // A slot for scripts; no shell code reads it.
    static engine::ObjectRef<engine::GameObject> lastClickObject;

    // Arguments of "start": an array table (unset: none).
    void SetOpenCallArgs(engine::LuaTable args) { args_ = std::move(args); }

    // Each does nothing for a null or already bound object; each throws std::invalid_argument
    // when the object lacks the control it binds.
    void AddClick(engine::GameObject* go, engine::LuaFunction luafunc, engine::LuaTable lt,
                  std::optional<std::string> soundName);
    void RemoveClick(engine::GameObject* go);
    void AddEndEdit(engine::GameObject* go, engine::LuaFunction luafunc, engine::LuaTable lt);
    void AddSliderOnValueChanged(engine::GameObject* go, engine::LuaFunction luafunc, engine::LuaTable lt);
    void AddToggleOnVlaueChanged(engine::GameObject* go, engine::LuaFunction luafunc, engine::LuaTable lt);
    void AddDropdownOnValueChanged(engine::GameObject* go, engine::LuaFunction luaFunc, engine::LuaTable lt);
    void AddInputFieldOnValueChanged(engine::GameObject* go, engine::LuaFunction luafunc,
                                     engine::LuaTable lt);

    bool isClickBound(const engine::GameObject* go) const {
        return go && buttons_.contains(go->instanceId());
    }
    bool isValueChangeBound(const engine::GameObject* go) const {
        return go && onValueChangeds_.contains(go->instanceId());
    }

protected:
    void start() override;
    void onDestroy() override;
    unsigned frameHooks() const override { return 0; }

private:
    // Records go in `bound` unless it is null or there already; false then.
    static ClickSound& clickSound();
    static bool claim(std::map<int, engine::LuaFunction>& bound, engine::GameObject* go,
                      const engine::LuaFunction& f);
    template <class Control>
    static Control& control(engine::GameObject* go, const char* operation, const char* what);

    // Keyed by the object's instance id, which is never reused.
    std::map<int, engine::LuaFunction> buttons_;
    std::map<int, engine::LuaFunction> onValueChangeds_;
    engine::LuaTable args_;
};

}  // namespace quillmoor
