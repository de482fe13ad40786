// What scripts see of the flame tower: Init, SetPenHuoTaInfo and all twelve settings (read and
// written).
#include "battle/CTrapPenHuoTaLua.h"

#include "battle/BattleComponentTypes.h"
#include "battle/CTrapPenHuoTa.h"
#include "battle/CUnitComponent.h"
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"

namespace quillmoor {

// Scripts reach the component by the quoted names, so renaming a C++ member leaves them working,
// while changing a string breaks them.
void registerCTrapPenHuoTa(engine::LuaState& lua) {
    registerBattleComponentTypes();
    using C = CTrapPenHuoTa;
    // Each property names its field twice, once for reading and once for writing; leaving out the
    // second would take away the script's write access. The binder is a temporary that lives until
    // the semicolon, so a new entry has to join this one chain.
    engine::ClassBinder<C>(lua, "CTrapPenHuoTa")
        .base<engine::Component>()
        .componentClass()
        .function("Init", &C::Init, {"lt"})
        .function("SetPenHuoTaInfo", &C::SetPenHuoTaInfo,
                  {"lValid", "lDelay", "rValid", "rDelay", "tValid", "tDelay", "bValid", "bDelay"})
        .property("leftValid", &C::leftValid, &C::leftValid)
        .property("leftDelay", &C::leftDelay, &C::leftDelay)
        .property("rightValid", &C::rightValid, &C::rightValid)
        .property("rightDelay", &C::rightDelay, &C::rightDelay)
        .property("topValid", &C::topValid, &C::topValid)
        .property("topDelay", &C::topDelay, &C::topDelay)
        .property("bottomValid", &C::bottomValid, &C::bottomValid)
        .property("bottomDelay", &C::bottomDelay, &C::bottomDelay)
        .property("leftNozzle", &C::leftNozzle, &C::leftNozzle)
        .property("rightNozzle", &C::rightNozzle, &C::rightNozzle)
        .property("topNozzle", &C::topNozzle, &C::topNozzle)
        .property("bottomNozzle", &C::bottomNozzle, &C::bottomNozzle);
}

}  // namespace quillmoor
