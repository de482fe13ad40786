#pragma once
// Registers the shell's UI components with the component registry, so that screens in templates
// can hold them: UIRichText (with the text label's fields), EventSender, UIButton, ClickEffect
// (with its settings), UIImage (with the image's fields), UILoopEffect (its loops as
// (type, a, b, time)), ReloadingShader and UIReloadingShader (their particle systems),
// UIParticleSystem (the graphic's fields), Proxy and CUIBase (whose tables and callbacks scripts
// set), UIList (with its settings), UITab and UITabs (with their objects). Idempotent; registers
// the engine's UI and physics types first.
namespace quillmoor {

void registerUiWidgetTypes();

}  // namespace quillmoor
