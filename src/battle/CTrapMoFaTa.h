#pragma once
// The magic tower: it has no behaviour of its own; Init hands its delay to the script's
// "setMoFaTaInfo", which runs the tower.
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"

namespace quillmoor {

class CTrapMoFaTa : public engine::Component {
    QM_COMPONENT(CTrapMoFaTa)
public:
    float delay = 0;

    // Calls "setMoFaTaInfo"(lt, delay), looked up on every call; without it, logs the error
    // "LuaFunction is null".
    void Init(engine::LuaTable lt);
    void SetMoFaTaInfo(float fDelay) { delay = fDelay; }

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
