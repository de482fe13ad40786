// What scripts see of ClickEffect: its five pointer handlers and SetType, its settings (all
// read and written), and the numbers of ClickEffect.Type. Its base is EventSender, wherever that
// is registered.
#include "ui/ClickEffectLua.h"
#include "engine/lua/ClassBinder.h"
#include "engine/ui/ScrollRect.h"
#include "ui/ClickEffect.h"
#include "ui/EventSender.h"
#include "ui/UiWidgetTypes.h"

#include <stdexcept>
#include <string>

namespace quillmoor {

namespace {
// An empty tag: it gives the binder a C++ type under which to register the enumeration's
// constants.
struct TypeNames {};

// ClickEffect::SetType casts without a check, so both script routes, SetType and the type
// property, pass through here: 0 to 2 come back unchanged, while -1 or 3 throws. The upper bound
// has to grow with the enumeration.
int32_t checkedType(int32_t value) {
    if (value < 0 || value > 2) throw std::invalid_argument("unknown ClickEffect.Type " + std::to_string(value));
    return value;
}
}  // namespace

void registerClickEffect(engine::LuaState& lua) {
    registerUiWidgetTypes();
    using C = ClickEffect;
    // Changed times, colours and scales take effect at the next press or release, since the
    // handlers read them when they build a tween. The image, canvas group and tween handle are not
    // exposed.
    engine::ClassBinder<C>(lua, "ClickEffect")
        .base<EventSender>()
        .componentClass()
        .function("OnPointerDown", &C::onPointerDown, {"eventData"})
        .function("OnPointerUp", &C::onPointerUp, {"eventData"})
        .function("OnBeginDrag", &C::onBeginDrag, {"eventData"})
        .function("OnDrag", &C::onDrag, {"eventData"})
        .function("OnEndDrag", &C::onEndDrag, {"eventData"})
        .function("SetType", [](C& c, int32_t type) { c.SetType(checkedType(type)); }, {"type"})
        .property(
            "type", [](const C& c) { return static_cast<int32_t>(c.type); },
            [](C& c, int32_t type) { c.SetType(checkedType(type)); })
        .property("scaleTo", &C::scaleTo, &C::scaleTo)
        .property("scaleDownTime", &C::scaleDownTime, &C::scaleDownTime)
        .property("scaleUpTime", &C::scaleUpTime, &C::scaleUpTime)
        .property("flashStartColor", &C::flashStartColor, &C::flashStartColor)
        .property("flashEndColor", &C::flashEndColor, &C::flashEndColor)
        .property("flashBackgroundView", &C::flashBackgroundView, &C::flashBackgroundView)
        .property("flashTime", &C::flashTime, &C::flashTime);
    // Registered under "ClickEffect", with values cast from the C++ enumeration so that scripts
    // and checkedType use the same numbers.
    engine::ClassBinder<TypeNames>(lua, "Type", "ClickEffect")
        .constant("None", static_cast<int32_t>(C::Type::None))
        .constant("Scale", static_cast<int32_t>(C::Type::Scale))
        .constant("Flash", static_cast<int32_t>(C::Type::Flash));
}

}  // namespace quillmoor
