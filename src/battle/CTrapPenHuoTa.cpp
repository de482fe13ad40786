/*
 * Keeps a flag and a delay for each of four nozzles, binds the flagged ones to a Lua table and
 * tells the script the settings. SetPenHuoTaInfo does not bind, so a nozzle it switches on after
 * Init is shown but stays unbound until the next Init.
 */
#include "battle/CTrapPenHuoTa.h"

#include "battle/CUnitComponent.h"
#include "engine/base/Log.h"
#include "engine/lua/LuaStack.h"
#include "engine/scene/GameObject.h"

namespace quillmoor {
namespace {

void bind(int32_t valid, const engine::ObjectRef<CUnitComponent>& nozzle, const engine::LuaTable& lt) {
    if (valid != 1) return;
    if (auto* unit = nozzle.get()) unit->Init(lt);
}

void show(const engine::ObjectRef<CUnitComponent>& nozzle, int32_t valid) {
    auto* unit = nozzle.get();
    // An unset nozzle is skipped, whatever its flag says.
    if (!unit) return;
    if (auto* parent = unit->transform()->parent()) parent->gameObject()->setActive(valid == 1);
}

}  // namespace

void CTrapPenHuoTa::Init(engine::LuaTable lt) {
    bind(rightValid, rightNozzle, lt);
    bind(leftValid, leftNozzle, lt);
    bind(topValid, topNozzle, lt);
    bind(bottomValid, bottomNozzle, lt);
    const engine::LuaFunction function = lt.getFunction("setPenHuoTaInfo");
    if (!function.isSet()) {
        engine::log::error("LuaFunction is null");
        return;
    }
    // Top comes before right here, while SetPenHuoTaInfo takes right before top; keep the two
    // orders apart when changing either.
    function.call(lt, leftValid, leftDelay, topValid, topDelay, rightValid, rightDelay, bottomValid, bottomDelay);
}

void CTrapPenHuoTa::SetPenHuoTaInfo(int32_t lValid, float lDelay, int32_t rValid, float rDelay, int32_t tValid,
                                    float tDelay, int32_t bValid, float bDelay) {
    leftValid = lValid;
    leftDelay = lDelay;
    rightValid = rValid;
    rightDelay = rDelay;
    topValid = tValid;
    topDelay = tDelay;
    bottomValid = bValid;
    bottomDelay = bDelay;
    show(leftNozzle, leftValid);
    show(rightNozzle, rightValid);
    show(topNozzle, topValid);
    show(bottomNozzle, bottomValid);
}

}  // namespace quillmoor
