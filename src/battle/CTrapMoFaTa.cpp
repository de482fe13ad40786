/*
 * Passes the table and the stored delay to the script once per Init, so a delay set afterwards
 * needs another Init.
 */
#include "battle/CTrapMoFaTa.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaStack.h"

namespace quillmoor {

void CTrapMoFaTa::Init(engine::LuaTable lt) {
    const engine::LuaFunction function = lt.getFunction("setMoFaTaInfo");
    if (!function.isSet()) {
        engine::log::error("LuaFunction is null");
        return;
    }
    function.call(lt, delay);
}

}  // namespace quillmoor
