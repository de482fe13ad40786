// What scripts see of UIRichText: the shared character cache (read and replaced whole) and its
// growth step; the rest is the text label it derives from.
#include "engine/lua/ClassBinder.h"
#include "engine/ui/Text.h"
#include "ui/UIRichText.h"
#include "ui/UIRichTextLua.h"
#include "ui/UiWidgetTypes.h"

#include <stdexcept>

namespace quillmoor {

void registerUIRichText(engine::LuaState& lua) {
    registerUiWidgetTypes();
    engine::ClassBinder<UIRichText>(lua, "UIRichText")
        .base<engine::Text>()
        .componentClass()
        // Anything but a cache array is refused with a script error (a type error, or nil).
        .staticProperty(
            "chars", &UIRichText::chars,
            [](std::shared_ptr<UIRichText::CharInfoArray> cache) {
                if (!cache) throw std::invalid_argument("a UIRichText.CharInfoArray is required");
                UIRichText::setChars(std::move(cache));
            })
        .constant("charsCacheStep", UIRichText::charsCacheStep);

    engine::ClassBinder<UIRichText::CharInfo>(lua, "CharInfo", "UIRichText")
        .property("visible", &UIRichText::CharInfo::visible)
        .property("outlineDeep", &UIRichText::CharInfo::outlineDeep)
        .property("gradientDeep", &UIRichText::CharInfo::gradientDeep)
        .property("shadowDeep", &UIRichText::CharInfo::shadowDeep)
        .property("underlineDeep", &UIRichText::CharInfo::underlineDeep)
        .property("clickDeep", &UIRichText::CharInfo::clickDeep)
        .property("line", &UIRichText::CharInfo::line);
    engine::ClassBinder<UIRichText::CharInfoArray>(lua, "CharInfoArray", "UIRichText")
        .constructor(
            [](size_t length) {
                if (length > UIRichText::kMaxCharsCacheLength)
                    throw std::length_error(std::to_string(length) + " entries is more than " +
                                            std::to_string(UIRichText::kMaxCharsCacheLength));
                return std::make_shared<UIRichText::CharInfoArray>(length);
            },
            {"length"})
        .property("Length", [](const UIRichText::CharInfoArray& a) { return a.entries.size(); })
        // A copy of entry `index` (0-based, as the cache counts characters).
        .function("Get",
                  [](const UIRichText::CharInfoArray& a, size_t index) {
                      if (index >= a.entries.size())
                          throw std::out_of_range("index " + std::to_string(index) + " outside 0.." +
                                                  std::to_string(a.entries.size()));
                      return a.entries[index];
                  },
                  {"index"});
}

}  // namespace quillmoor
