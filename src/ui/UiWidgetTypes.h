#pragma once
// Registers the shell's UI components with the component registry, so that screens in templates
// can hold them: UIRichText (with the text label's fields), EventSender, UIButton, ClickEffect
// (with its settings), Proxy and CUIBase (whose tables and callbacks scripts set), UIList (with
// its settings), UITab and UITabs (with their objects). Idempotent;
// registers the engine's UI types first.
namespace quillmoor {

void registerUiWidgetTypes();

}  // namespace quillmoor
