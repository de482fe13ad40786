#pragma once
// Connects a battle unit's object with its script object. The contacts of the object's colliders
// and character controller reach functions of the unit's Lua table, looked up once by fixed
// names in Init; and the scripts drive three effects on the renderer's own material: a timed rim
// light ("_Rimpower"), a timed debuff tint ("_Debuffpower", "_DebuffColor") that remembers three
// debuff kinds and falls back from one to the next as they run out, and a transparency value
// ("_AlphaValue"). The timers count scaled time: they stand still at a time scale of 0.
//
// A script error inside a contact callback ends that call only and leaves the component as it
// was; it passes out of the hook as a LuaError, which the physics step logs.
#include "battle/CDebuffInfo.h"
#include "engine/base/Math.h"
#include "engine/lua/LuaRef.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

#include <array>
#include <cstdint>

namespace quillmoor {

class CUnitComponent : public engine::Component {
    QM_COMPONENT(CUnitComponent)
public:
    engine::LuaTable luaTable;
    engine::LuaFunction triggerEnterFunc;
    engine::LuaFunction triggerStayFunc;
    engine::LuaFunction triggerExitFunc;
    engine::LuaFunction collisionEnterFunc;
    engine::LuaFunction collisionStayFunc;
    engine::LuaFunction collisionExitFunc;
    engine::LuaFunction controllerColliderHitFunc;
    engine::ObjectRef<engine::Renderer> mRenderer;
    float rimLightTimer = 0;
    float debuffTimer = 0;
    // Kinds 1, 2 and 3 in this order; never grows, shrinks or reorders.
    std::array<CDebuffInfo, 3> mDebuffList{CDebuffInfo(1), CDebuffInfo(2), CDebuffInfo(3)};

    // Binds the script object. Functions found by an earlier Init are kept, even when `lt` is
    // another table; the debuff kinds and the shown tint's power are reset.
    void Init(engine::LuaTable lt);
    // Without a renderer these three do nothing and start no timer.
    void SetRimLight(float rimLightPower, float rimLightTime);
    void SetDebuffEffect(engine::Color col, float debuffPower, float durationTime);
    void SetAlpha(float alpha);
    // Records the kind (a type other than 1, 2 or 3 records nothing) and shows its tint now.
    void AddDebuffInfo(engine::Color col, float debuffPower, float durationTime, int32_t type);

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionStay(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;
    void onControllerColliderHit(const engine::ControllerColliderHit& hit) override;

protected:
    void update() override;
    void onDestroy() override;
    unsigned frameHooks() const override { return HookUpdate; }

private:
    // One protected call of `function` with the table first, when both are set.
    template <class... A>
    void callScript(const engine::LuaFunction& function, A&&... args);
};

}  // namespace quillmoor
