/*
 * Hands the registry five groups of script classes, each as a label, the full names that trigger
 * it and the register function that binds them, so that the UI toolkit is bound piece by piece and
 * not all at once.
 */
#include "engine/ui/bindings/UiBindings.h"

#include "engine/lua/BindingRegistry.h"

namespace engine {

// Each step waits until a script or the bridge first needs one of the classes it names (the
// dropdown's OptionData comes with the dropdown).
void addUiBindings(BindingRegistry& registry) {
    // These two names sit directly under "Engine", not under "Engine.UI" like the groups below,
    // because textures and sprites belong to the engine's own table.
    registry.addOnFirstUse("Engine.Texture2D, Sprite", {"Engine.Texture2D", "Engine.Sprite"}, registerRenderResources);
    registry.addOnFirstUse("Engine.UI graphics",
                           {"Engine.UI.Canvas", "Engine.UI.CanvasGroup", "Engine.UI.ContentSizeFitter",
                            "Engine.UI.Graphic", "Engine.UI.HorizontalLayoutGroup", "Engine.UI.Image",
                            "Engine.UI.Outline", "Engine.UI.RawImage", "Engine.UI.RectTransform", "Engine.UI.Shadow",
                            "Engine.UI.Text"},
                           registerUiGraphics);
    // The list has to keep pace with registerUiEvents: a class that function binds but that is
    // left out here would not set off this step when it is the first one needed.
    registry.addOnFirstUse("Engine.UI events",
                           {"Engine.UI.UIEvent", "Engine.UI.UIEventInt", "Engine.UI.UIEventBool",
                            "Engine.UI.UIEventFloat", "Engine.UI.UIEventString", "Engine.UI.UIEventVector2",
                            "Engine.UI.RaycastResult", "Engine.UI.BaseEventData", "Engine.UI.PointerEventData",
                            "Engine.UI.EventSystem", "Engine.UI.ScreenGeometry"},
                           registerUiEvents);
    registry.addOnFirstUse("Engine.UI controls",
                           {"Engine.UI.Selectable", "Engine.UI.Button", "Engine.UI.Toggle", "Engine.UI.Slider",
                            "Engine.UI.Dropdown", "Engine.UI.InputField", "Engine.UI.ScrollRect"},
                           registerUiControls);
    registry.addOnFirstUse("Engine.UI canvas updates", {"Engine.UI.CanvasUpdate", "Engine.UI.CanvasUpdateRegistry"},
                           registerUiCanvasUpdates);
}

}  // namespace engine
