#pragma once
// The laser tower: it has no behaviour of its own; Init hands its delay to the script's
// "setJiGuangTaInfo", which runs the tower.
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"

namespace quillmoor {

class CTrapJiGuangTa : public engine::Component {
    QM_COMPONENT(CTrapJiGuangTa)
public:
    float delay = 0;

    // Calls "setJiGuangTaInfo"(lt, delay), looked up on every call; without it, logs the error
    // "LuaFunction is null".
    void Init(engine::LuaTable lt);
    void SetJiGuangTaInfo(float fDelay) { delay = fDelay; }

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
