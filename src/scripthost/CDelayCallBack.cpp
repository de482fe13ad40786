/*
 * Holds one pending script call per component and counts it down in the frame update. Arming
 * reuses the object's component or adds one, then overwrites all four fields.
 */
#include "scripthost/CDelayCallBack.h"

#include "engine/lua/LuaStack.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <stdexcept>
#include <utility>

namespace quillmoor {

void CDelayCallBack::AddDelayCallBack(engine::GameObject* go, float delay, const std::string& assetName,
                                      engine::LuaFunction _lf, engine::LuaTable _lt) {
    if (!go) throw std::invalid_argument("the object is nil");
    if (!_lf.isSet()) throw std::invalid_argument("the callback is nil");
    auto* callBack = go->getComponent<CDelayCallBack>();
    if (!callBack) callBack = go->addComponent<CDelayCallBack>();
    callBack->lt = std::move(_lt);
    callBack->luaFunc = std::move(_lf);
    callBack->delayTimer = delay;
    callBack->assetName = assetName;
}

void CDelayCallBack::update() {
    // This test also keeps a fired timer idle: with 0.05 left and a frame of 0.1 it ends at -0.05,
    // calls once, and returns here in later frames.
    if (!(delayTimer > 0)) return;
    delayTimer -= gameObject()->scene().time().deltaTime();
    if (delayTimer > 0) return;
    // Copies: the callback may arm this component again or destroy its object.
    const engine::LuaFunction function = luaFunc;
    const engine::LuaTable table = lt;
    const std::string name = assetName;
    engine::GameObject* object = gameObject();
    if (table.isSet()) function.call(table, name, object);
    else function.call(name, object);
}

// Lets go of the references into the Lua state when the component is destroyed, pending call
// included.
void CDelayCallBack::onDestroy() {
    lt.release();
    luaFunc.release();
}

}  // namespace quillmoor
