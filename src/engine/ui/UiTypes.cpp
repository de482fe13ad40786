/*
 * Tells the component registry the name of each UI type and how its fields are read and written.
 * Fields shared by several types are added by helper templates, once per concrete type, since each
 * type has its own builder. A field is bound to a getter and setter where writing it goes through
 * a method, to a data member where it is simply stored, and through ref where it is an ObjectRef
 * to another object. The strings are the names templates use, so they must stay the same when a
 * C++ member is renamed.
 */
#include "engine/ui/UiTypes.h"

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// Accessors a type inherits, seen as the derived type's (what the registry's builder takes).
template <class C, class B, class V>
auto getter(V (B::*g)() const) {
    // The address of an inherited method has the base's type: &Selectable::interactable is a
    // pointer to a member of Selectable even when written for Button. The cast changes the class
    // in that type and still calls the same method. Only C is named by the caller; B and V are
    // deduced. It compiles only if B is an accessible, unambiguous and non-virtual base of C.
    return static_cast<V (C::*)() const>(g);
}
template <class C, class B, class V>
auto setter(void (B::*s)(V)) {
    // The same conversion for setters. V is deduced exactly as the setter declares its parameter,
    // so one taken by reference stays a reference.
    return static_cast<void (C::*)(V)>(s);
}

// Takes the builder as an lvalue, so that the caller can keep it in a variable and add the type's
// own fields afterwards.
template <class C>
void selectableFields(ComponentTypeBuilder<C>& b) {
    // Interactable is written through its setter, while transition and targetGraphic are data
    // members, whose pointers need the same cast from Selectable to C.
    b.field("interactable", getter<C>(&Selectable::interactable), setter<C>(&Selectable::setInteractable))
        .field("transition", static_cast<Selectable::Transition C::*>(&Selectable::transition))
        .ref("targetGraphic", static_cast<ObjectRef<Graphic> C::*>(&Selectable::targetGraphic));
}

// Takes an rvalue, so the result of add can be passed straight in; the types registered this way
// have no further fields.
template <class C>
void shadowFields(ComponentTypeBuilder<C>&& b) {
    b.field("effectColor", getter<C>(&Shadow::effectColor), setter<C>(&Shadow::setEffectColor))
        .field("effectDistance", getter<C>(&Shadow::effectDistance), setter<C>(&Shadow::setEffectDistance))
        .field("useGraphicAlpha", getter<C>(&Shadow::useGraphicAlpha),
               setter<C>(&Shadow::setUseGraphicAlpha));
}

// The fields the layout groups share, named as in templates.
template <class C>
void layoutGroupFields(ComponentTypeBuilder<C>& b) {
    // The value type is spelled out so that it need not be deduced from a pointer whose class may
    // be a base of C. The template keyword is required because the type of b depends on C.
    b.template field<int>("paddingLeft", &C::paddingLeft)
        .template field<int>("paddingRight", &C::paddingRight)
        .template field<int>("paddingTop", &C::paddingTop)
        .template field<int>("paddingBottom", &C::paddingBottom)
        .template field<TextAnchor>("childAlignment", &C::childAlignment);
}

template <class C>
void linearGroupFields(ComponentTypeBuilder<C>&& b) {
    // Inside the function the named parameter b is an lvalue, which is what layoutGroupFields
    // takes, although the caller passed a temporary.
    layoutGroupFields(b);
    b.template field<float>("spacing", &C::spacing)
        .template field<bool>("childControlWidth", &C::childControlWidth)
        .template field<bool>("childControlHeight", &C::childControlHeight)
        .template field<bool>("childForceExpandWidth", &C::childForceExpandWidth)
        .template field<bool>("childForceExpandHeight", &C::childForceExpandHeight);
}

}  // namespace

void registerUiTypes() {
    // Every UiSystem constructor calls this, so later calls must do nothing. The flag is a plain
    // bool without a lock: call it from one thread only.
    static bool done = false;
    if (done) return;
    // Set before the work starts, so that a call made during registration also returns at once.
    done = true;
    auto& r = ComponentRegistry::instance();
    r.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .field("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .field("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .field("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
        .field("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition);
    // The camera is a reference to another component and so goes through ref; the other fields use
    // accessors.
    r.add<Canvas>("Canvas")
        .field("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder)
        .field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::setReferencePixelsPerUnit)
        .field("renderMode", &Canvas::renderMode, &Canvas::setRenderMode)
        .ref("worldCamera", &Canvas::worldCamera)
        .field("planeDistance", &Canvas::planeDistance, &Canvas::setPlaneDistance);
    // Bound to data members: writing one of these runs no code of the scaler, which the UI rebuild
    // calls with the current size.
    r.add<CanvasScaler>("CanvasScaler")
        .field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    r.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Registered by name alone, with no fields to read or write.
    r.add<RectMask2D>("RectMask2D");

    auto image = r.add<Image>("Image");
    imageFields(image);
    // The builder is kept in a variable so that graphicFields can add the common fields before the
    // type's own follow.
    auto raw = r.add<RawImage>("RawImage");
    graphicFields(raw);
    raw.field("uvRect", &RawImage::uvRect, &RawImage::setUvRect);
    auto text = r.add<Text>("Text");
    graphicFields(text);
    // The font is exposed as its path, a string, and not as the Font object. Writing it goes
    // through setFontPath, which loads the font from the shared cache, and an empty path leaves
    // the label on the default font.
    text.field("text", &Text::text, &Text::setText)
        .field("font", &Text::fontPath, &Text::setFontPath)
        .field("fontSize", &Text::fontSize, &Text::setFontSize)
        .field("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing)
        .field("supportRichText", &Text::supportRichText, &Text::setSupportRichText)
        .field("alignment", &Text::alignment, &Text::setAlignment)
        .field("horizontalOverflow", &Text::horizontalOverflow, &Text::setHorizontalOverflow)
        .field("verticalOverflow", &Text::verticalOverflow, &Text::setVerticalOverflow)
        .field("fontStyle", &Text::fontStyle, &Text::setFontStyle);
    shadowFields(r.add<Shadow>("Shadow"));
    // Outline passes through the same helper, which works because it derives from Shadow: the
    // casts in getter and setter would not compile otherwise.
    shadowFields(r.add<Outline>("Outline"));
    linearGroupFields(r.add<HorizontalLayoutGroup>("HorizontalLayoutGroup"));
    linearGroupFields(r.add<VerticalLayoutGroup>("VerticalLayoutGroup"));
    auto grid = r.add<GridLayoutGroup>("GridLayoutGroup");
    // The grid shares only padding and child alignment with the linear groups. It registers its
    // own spacing and has none of the child control and force expand fields.
    layoutGroupFields(grid);
    grid.field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("startAxis", &GridLayoutGroup::startAxis)
        .field("constraint", &GridLayoutGroup::constraint)
        .field("constraintCount", &GridLayoutGroup::constraintCount);
    r.add<ContentSizeFitter>("ContentSizeFitter")
        .field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .field("verticalFit", &ContentSizeFitter::verticalFit);

    // The shared fields are added again for each selectable type under its own name; registering
    // Selectable does not pass them on to Button or Toggle.
    auto selectable = r.add<Selectable>("Selectable");
    selectableFields(selectable);
    auto button = r.add<Button>("Button");
    selectableFields(button);
    auto toggle = r.add<Toggle>("Toggle");
    selectableFields(toggle);
    // Uses the setter without notification, so filling in a toggle from data does not call its
    // value-changed listeners.
    toggle.field("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify).ref("graphic", &Toggle::graphic);
    r.add<ToggleGroup>("ToggleGroup").field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    auto slider = r.add<Slider>("Slider");
    selectableFields(slider);
    // The value comes after the limits and the rounding because its setter clamps to those in
    // force. With the default range of 0 to 1, a value of 50 would be cut to 1; once maxValue is
    // 100 it stays 50. Keep this order wherever fields are applied in the order listed.
    slider.field("minValue", &Slider::minValue, &Slider::setMinValue)
        .field("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .field("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .field("direction", &Slider::direction, &Slider::setDirection)
        .field("value", &Slider::value, &Slider::setValueWithoutNotify)
        .ref("fillRect", &Slider::fillRect)
        .ref("handleRect", &Slider::handleRect);
    auto input = r.add<InputField>("InputField");
    selectableFields(input);
    // The text is set without notification, as with the toggle and the slider.
    input.field("text", &InputField::text, &InputField::setTextWithoutNotify)
        .field("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit)
        .field("contentType", &InputField::contentType, &InputField::setContentType)
        .field("lineType", &InputField::lineType, &InputField::setLineType)
        .field("caretBlinkRate", &InputField::caretBlinkRate)
        .field("caretWidth", &InputField::caretWidth)
        .field("caretColor", &InputField::caretColor)
        .field("selectionColor", &InputField::selectionColor)
        .ref("textComponent", &InputField::textComponent)
        .ref("placeholder", &InputField::placeholder);
    // Its field is left out: a copy's caret waits for the copied input field to take it.
    r.add<InputFieldCaret>("InputFieldCaret");
    auto dropdown = r.add<Dropdown>("Dropdown");
    selectableFields(dropdown);
    // The member is called templateObject because template is a C++ keyword; the field name is a
    // string and can use the plain word.
    dropdown.field("value", &Dropdown::value, &Dropdown::setValueWithoutNotify)
        .ref("template", &Dropdown::templateObject)
        .ref("captionText", &Dropdown::captionText)
        .ref("captionImage", &Dropdown::captionImage)
        .ref("itemText", &Dropdown::itemText)
        .ref("itemImage", &Dropdown::itemImage);
    // Content and viewport are references to other objects; the remaining settings are data
    // members, stored without a setter call.
    r.add<ScrollRect>("ScrollRect")
        .ref("content", &ScrollRect::content)
        .ref("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

}  // namespace engine
