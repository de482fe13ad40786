#pragma once
// Calls a script function once after a delay of scaled game time, on the object it sits on: with
// (lt, assetName, object) when a table was given, else (assetName, object). Arming it again
// replaces a pending call; a delay of 0 or less never calls back. It stays on its object after
// firing and can be armed again. A script error of the callback is logged by the frame's hook.
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <string>

namespace quillmoor {

class CDelayCallBack : public engine::Component {
    QM_COMPONENT(CDelayCallBack)
public:
    // Arms the delayed call on go, adding the component when go has none. std::invalid_argument
    // for a null go or callback.
    static void AddDelayCallBack(engine::GameObject* go, float delay, const std::string& assetName,
                                 engine::LuaFunction _lf, engine::LuaTable _lt);

    engine::LuaTable lt;
    engine::LuaFunction luaFunc;
    float delayTimer = 0;  // seconds left; due when it falls to 0 or below
    std::string assetName;

protected:
    void update() override;
    void onDestroy() override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
