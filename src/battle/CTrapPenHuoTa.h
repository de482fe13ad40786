#pragma once
// The flame tower: up to four nozzles (left, right, top, bottom), each present when its valid
// flag is exactly 1. Init binds the flames of the present nozzles to the script table through
// their unit components and reports the nozzle settings to the script's "setPenHuoTaInfo";
// SetPenHuoTaInfo stores new settings and shows the present nozzles (the parent objects of the
// flames) and hides the others.
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace quillmoor {

class CUnitComponent;

class CTrapPenHuoTa : public engine::Component {
    QM_COMPONENT(CTrapPenHuoTa)
public:
    int32_t leftValid = 0;
    float leftDelay = 0;
    int32_t rightValid = 0;
    float rightDelay = 0;
    int32_t topValid = 0;
    float topDelay = 0;
    int32_t bottomValid = 0;
    float bottomDelay = 0;
    engine::ObjectRef<CUnitComponent> leftNozzle;
    engine::ObjectRef<CUnitComponent> rightNozzle;
    engine::ObjectRef<CUnitComponent> topNozzle;
    engine::ObjectRef<CUnitComponent> bottomNozzle;

    // "setPenHuoTaInfo" gets (lt, left, top, right, bottom), each as valid flag and delay; without
    // it, the error "LuaFunction is null" is logged (the nozzles stay bound).
    void Init(engine::LuaTable lt);
    void SetPenHuoTaInfo(int32_t lValid, float lDelay, int32_t rValid, float rDelay, int32_t tValid, float tDelay,
                         int32_t bValid, float bDelay);

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
