/*
 * Passes the table and the stored delay to the script once per Init, so a delay set afterwards
 * needs another Init.
 */
#include "battle/CTrapJiGuangTa.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaStack.h"

namespace quillmoor {

void CTrapJiGuangTa::Init(engine::LuaTable lt) {
    const engine::LuaFunction function = lt.getFunction("setJiGuangTaInfo");
    if (!function.isSet()) {
        engine::log::error("LuaFunction is null");
        return;
    }
    function.call(lt, delay);
}

}  // namespace quillmoor
