// The UI toolkit's controls for scripts: their settings, values and events.
#include "engine/lua/ClassBinder.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/bindings/UiBindings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Binds the controls with a base class ahead of the classes that name it: Selectable comes first,
// then Button, Toggle, Slider, Dropdown and InputField, which inherit its script members through
// base<>. References to other components are kept as ObjectRef, so their getters unwrap with get()
// and their setters build a new ObjectRef from the raw pointer.
void registerUiControls(LuaState& lua) {
    // isInteractable has no setter and is a separate query from the interactable setting, which
    // scripts can write.
    ClassBinder<Selectable>(lua, "Selectable", "Engine.UI")
        .base<Component>()
        .property("interactable", &Selectable::interactable, &Selectable::setInteractable)
        .property("isInteractable", &Selectable::isInteractable)
        .property(
            "targetGraphic", [](Selectable& s) { return s.targetGraphic.get(); },
            [](Selectable& s, Graphic* g) { s.targetGraphic = ObjectRef<Graphic>(g); })
        .function("select", &Selectable::select);

    // onClick has a getter only: a script adds or removes listeners on the UiEventRef it receives
    // but can't replace the event itself. That type's methods are bound by bindEvent<> in
    // EventsLua.cpp.
    ClassBinder<Button>(lua, "Button", "Engine.UI")
        .base<Selectable>()
        .property("onClick", [](Button& b) { return UiEventRef<>(b, b.onClick); })
        .function("press", &Button::press);

    // The bool in UiEventRef<bool> has to match a type bound in registerUiEvents, here
    // UIEventBool, for a script to find addListener on what it gets.
    ClassBinder<Toggle>(lua, "Toggle", "Engine.UI")
        .base<Selectable>()
        .property("isOn", &Toggle::isOn, &Toggle::setIsOn)
        .function("setIsOnWithoutNotify", &Toggle::setIsOnWithoutNotify, {"value"})
        .property(
            "graphic", [](Toggle& t) { return t.graphic.get(); },
            [](Toggle& t, Graphic* g) { t.graphic = ObjectRef<Graphic>(g); })
        .property("onValueChanged", [](Toggle& t) { return UiEventRef<bool>(t, t.onValueChanged); });

    // direction goes to the binder without a cast or range check here, unlike renderMode on
    // Canvas, so a check on its value has to come from the binder or from setDirection.
    ClassBinder<Slider>(lua, "Slider", "Engine.UI")
        .base<Selectable>()
        .property("value", &Slider::value, &Slider::setValue)
        .function("setValueWithoutNotify", &Slider::setValueWithoutNotify, {"value"})
        .property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue)
        .property("minValue", &Slider::minValue, &Slider::setMinValue)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .property("direction", &Slider::direction, &Slider::setDirection)
        .property("onValueChanged", [](Slider& s) { return UiEventRef<float>(s, s.onValueChanged); });

    using Option = Dropdown::OptionData;
    // The image is shared: the getter wraps the option's shared_ptr in ScriptOwned, and the setter
    // moves the script's pointer into the option.
    ClassBinder<Option>(lua, "OptionData", "Engine.UI.Dropdown")
        .constructor([](std::optional<std::string> text) {
            // Without a text argument the option gets an empty string. The image always starts as
            // null, and a script sets it afterwards through the property.
            return Option{text.value_or(std::string()), nullptr};
        }, {"text"})
        .property("text", &Option::text, &Option::text)
        .property(
            "image", [](Option& o) { return ScriptOwned<Sprite>{o.image}; },
            [](Option& o, std::shared_ptr<Sprite> s) { o.image = std::move(s); });
    // The options getter has no declared return type, so its lambda deduces a plain vector and
    // copies the list, images included as shared pointers. Editing an option in that copy leaves
    // the dropdown as it was until the list is assigned back.
    ClassBinder<Dropdown>(lua, "Dropdown", "Engine.UI")
        .base<Selectable>()
        .property("value", &Dropdown::value, &Dropdown::setValue)
        .function("setValueWithoutNotify", &Dropdown::setValueWithoutNotify, {"value"})
        // Copies: change them through the setter (or AddOptions / ClearOptions).
        .property(
            "options", [](Dropdown& d) { return d.options(); },
            [](Dropdown& d, std::vector<Option> options) {
                // Replaces the whole list: options missing from the new one are gone, and an empty
                // list leaves none.
                d.options() = std::move(options);
                // The assignment above writes the list directly and runs no Dropdown method that
                // could update the display, so the refresh has to follow it. Before it, the
                // refresh would still see the old options.
                d.refreshShownValue();
            })
        .function("addOptions",
                  [](Dropdown& d, std::vector<std::string> texts) {
                      // Takes texts only; a script that wants images on its options builds
                      // OptionData objects and assigns the options property.
                      d.addOptions(texts);
                      // Runs once after the whole batch, so a script need not call
                      // refreshShownValue itself after addOptions.
                      d.refreshShownValue();
                  }, {"texts"})
        .function("clearOptions", &Dropdown::clearOptions)
        .function("refreshShownValue", &Dropdown::refreshShownValue)
        .property("isExpanded", &Dropdown::isExpanded)
        .function("show", &Dropdown::show)
        .function("hide", &Dropdown::hide)
        .property("onValueChanged", [](Dropdown& d) { return UiEventRef<int>(d, d.onValueChanged); });

    // Two kinds of setting are bound here. Those with a set function, such as characterLimit or
    // caretPosition, go through the field's own code, while caretBlinkRate, caretWidth, caretColor
    // and selectionColor name the data member twice and are written with no code of the field
    // running.
    ClassBinder<InputField>(lua, "InputField", "Engine.UI")
        .base<Selectable>()
        .property(
            "text", [](InputField& f) { return f.text(); }, [](InputField& f, std::string t) { f.setText(t); })
        .function("setTextWithoutNotify", [](InputField& f, std::string t) { f.setTextWithoutNotify(t); }, {"text"})
        .property("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
        .property("contentType", &InputField::contentType, &InputField::setContentType)
        .property("lineType", &InputField::lineType, &InputField::setLineType)
        .property("multiLine", &InputField::multiLine)
        .property(
            "textComponent", [](InputField& f) { return f.textComponent.get(); },
            [](InputField& f, Text* t) { f.textComponent = ObjectRef<Text>(t); })
        .property(
            "placeholder", [](InputField& f) { return f.placeholder.get(); },
            [](InputField& f, Graphic* g) { f.placeholder = ObjectRef<Graphic>(g); })
        // The script's character validation: function(text, charIndex, addedChar) returning the
        // character to add (a code point), or 0 to refuse it; nil removes it.
        .property(
            "onValidateInput",
            [](InputField& f) {
                // A copy, so the function handed to the script goes on calling the validator that
                // was set when it was read, even after the field gets another.
                auto v = f.onValidateInput;
                // The wrapper converts between the script's integers and char32_t. With no
                // validator set, the result is an empty function, the same value the setter below
                // takes as removal.
                return v ? std::function<int(std::string, int, int)>([v](std::string text, int at, int c) {
                    return static_cast<int>(v(text, at, static_cast<char32_t>(c)));
                })
                         : std::function<int(std::string, int, int)>();
            },
            [](InputField& f, std::function<int(std::string, int, int)> validate) {
                if (!validate) {
                    // Stored as null and not wrapped: a lambda around an empty function would
                    // itself count as a validator, and calling it would throw
                    // std::bad_function_call.
                    f.onValidateInput = nullptr;
                    return;
                }
                // The script's function is moved into the lambda, so it lives as long as the
                // field's validator or a copy of it does.
                f.onValidateInput = [validate = std::move(validate)](const std::string& text, int at, char32_t c) {
                    // The script sees the character as a plain number: for "a" it receives 97, and
                    // answering 65 adds "A" instead. Answers of -1 and -500 both become
                    // 0xFFFFFFFF, which lies above the last Unicode code point, 0x10FFFF, while 0
                    // passes through unchanged.
                    const int given = validate(text, at, static_cast<int>(c));
                    // A negative answer is no character: let the field refuse it with its error.
                    return given < 0 ? char32_t{0xFFFFFFFF} : static_cast<char32_t>(given);
                };
            })
        .property("caretPosition", &InputField::caretPosition, &InputField::setCaretPosition)
        .property("selectionAnchorPosition", &InputField::selectionAnchorPosition,
                  &InputField::setSelectionAnchorPosition)
        .property("selectionFocusPosition", &InputField::selectionFocusPosition, &InputField::setSelectionFocusPosition)
        .property("selectedText", &InputField::selectedText)
        .function("selectAll", &InputField::selectAll)
        .property("caretBlinkRate", &InputField::caretBlinkRate, &InputField::caretBlinkRate)
        .property("caretWidth", &InputField::caretWidth, &InputField::caretWidth)
        .property("caretColor", &InputField::caretColor, &InputField::caretColor)
        .property("selectionColor", &InputField::selectionColor, &InputField::selectionColor)
        .property("isFocused", &InputField::isFocused)
        .function("activateInputField", &InputField::activateInputField)
        .function("deactivateInputField", &InputField::deactivateInputField)
        .property("onValueChanged", [](InputField& f) { return UiEventRef<std::string>(f, f.onValueChanged); })
        .property("onEndEdit", [](InputField& f) { return UiEventRef<std::string>(f, f.onEndEdit); });

    // Derives from Component and not Selectable, so it has no interactable or select. Plain
    // settings such as inertia and elasticity are written straight to their fields, whereas
    // velocity and the normalized positions go through setters.
    ClassBinder<ScrollRect>(lua, "ScrollRect", "Engine.UI")
        .base<Component>()
        .property(
            "content", [](ScrollRect& s) { return s.content.get(); },
            [](ScrollRect& s, RectTransform* rt) { s.content = ObjectRef<RectTransform>(rt); })
        .property(
            "viewport", [](ScrollRect& s) { return s.viewport.get(); },
            [](ScrollRect& s, RectTransform* rt) { s.viewport = ObjectRef<RectTransform>(rt); })
        .property("horizontal", &ScrollRect::horizontal, &ScrollRect::horizontal)
        .property("vertical", &ScrollRect::vertical, &ScrollRect::vertical)
        .property("movementType", &ScrollRect::movementType, &ScrollRect::movementType)
        .property("elasticity", &ScrollRect::elasticity, &ScrollRect::elasticity)
        .property("inertia", &ScrollRect::inertia, &ScrollRect::inertia)
        .property("decelerationRate", &ScrollRect::decelerationRate, &ScrollRect::decelerationRate)
        .property("scrollSensitivity", &ScrollRect::scrollSensitivity, &ScrollRect::scrollSensitivity)
        .property("velocity", &ScrollRect::velocity, &ScrollRect::setVelocity)
        .property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::setNormalizedPosition)
        .property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::setHorizontalNormalizedPosition)
        .property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                  &ScrollRect::setVerticalNormalizedPosition)
        .property("isDragging", &ScrollRect::isDragging)
        .function("stopMovement", &ScrollRect::stopMovement)
        .property("onValueChanged", [](ScrollRect& s) { return UiEventRef<Vector2>(s, s.onValueChanged); });
}

}  // namespace engine
