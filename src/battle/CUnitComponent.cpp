/*
 * Forwards an object's contacts to its script table and runs timed effects on its material. Init
 * stores the table and finds the callbacks; while no table is set, contacts reach no script. The
 * rim light and tint calls write the material at once and set a timer; update counts the timers
 * down and resets or replaces the effect when one runs out. The tint shown and the three
 * remembered kinds have separate timers, which is what lets an outlasted kind return.
 */
#include "battle/CUnitComponent.h"

#include "engine/lua/LuaStack.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <utility>

namespace quillmoor {

void CUnitComponent::Init(engine::LuaTable lt) {
    luaTable = std::move(lt);
    auto lookUp = [this](engine::LuaFunction& field, const char* name) {
        // A function found before is not looked up again; one that was missing gets another try at
        // the next Init.
        if (!field.isSet()) field = luaTable.getFunction(name);
    };
    lookUp(triggerEnterFunc, "onTriggerEnter");
    lookUp(triggerStayFunc, "onTriggerStay");
    lookUp(triggerExitFunc, "onTriggerExit");
    lookUp(collisionEnterFunc, "onCollisionEnter");
    lookUp(collisionStayFunc, "onCollisionStay");
    lookUp(collisionExitFunc, "onCollisionExit");
    lookUp(controllerColliderHitFunc, "onControllerColliderHit");
    if (auto* renderer = mRenderer.get())
        if (auto material = renderer->material()) material->setFloat("_Debuffpower", 0);
    for (auto& debuff : mDebuffList) debuff.timer = 0;
}

void CUnitComponent::SetRimLight(float rimLightPower, float rimLightTime) {
    auto* renderer = mRenderer.get();
    if (!renderer) return;
    if (auto material = renderer->material()) material->setFloat("_Rimpower", rimLightPower);
    rimLightTimer = rimLightTime;
}

void CUnitComponent::SetDebuffEffect(engine::Color col, float debuffPower, float durationTime) {
    auto* renderer = mRenderer.get();
    if (!renderer) return;
    if (auto material = renderer->material()) {
        material->setFloat("_Debuffpower", debuffPower);
        material->setColor("_DebuffColor", col);
    }
    // The new tint replaces the one shown, even one with more time left.
    debuffTimer = durationTime;
}

void CUnitComponent::SetAlpha(float alpha) {
    if (auto* renderer = mRenderer.get())
        if (auto material = renderer->material()) material->setFloat("_AlphaValue", alpha);
}

// Without a renderer the kind is still recorded, though no tint starts.
void CUnitComponent::AddDebuffInfo(engine::Color col, float debuffPower, float durationTime, int32_t type) {
    for (auto& debuff : mDebuffList) {
        if (debuff.type != type) continue;
        debuff.power = debuffPower;
        debuff.timer = durationTime;
        debuff.debuffCol = col;
        break;
    }
    SetDebuffEffect(col, debuffPower, durationTime);
}

void CUnitComponent::update() {
    const float dt = gameObject()->scene().time().deltaTime();
    if (rimLightTimer > 0) {
        rimLightTimer -= dt;
        if (rimLightTimer <= 0) SetRimLight(0, 0);
    }
    // These count down before the shown tint's timer is tested, so the kind that has just ended
    // has run out here too and is not picked again. Kind 1 for 5 seconds, then at once kind 2 for
    // 2: kind 2 shows first, then kind 1 for its last 3.
    for (auto it = mDebuffList.rbegin(); it != mDebuffList.rend(); ++it)
        if (it->timer > 0) it->timer -= dt;
    if (debuffTimer > 0) {
        debuffTimer -= dt;
        if (debuffTimer <= 0) {
            if (auto* renderer = mRenderer.get())
                if (auto material = renderer->material()) material->setFloat("_Debuffpower", 0);
            // The lowest kind with time left takes over for exactly the time it has left.
            for (const auto& debuff : mDebuffList) {
                if (debuff.timer > 0) {
                    SetDebuffEffect(debuff.debuffCol, debuff.power, debuff.timer);
                    break;
                }
            }
        }
    }
}

void CUnitComponent::onDestroy() {
    luaTable.release();
    // A new callback field has to be added here as well as in Init.
    for (auto* f : {&triggerEnterFunc, &triggerStayFunc, &triggerExitFunc, &collisionEnterFunc, &collisionStayFunc,
                    &collisionExitFunc, &controllerColliderHitFunc})
        f->release();
}

template <class... A>
void CUnitComponent::callScript(const engine::LuaFunction& function, A&&... args) {
    if (!luaTable.isSet() || !function.isSet()) return;
    // The table goes first, so a script function written with a colon receives it as self.
    function.call(luaTable, std::forward<A>(args)...);
}

void CUnitComponent::onTriggerEnter(engine::Collider& other) { callScript(triggerEnterFunc, &other, gameObject()); }

void CUnitComponent::onTriggerStay(engine::Collider& other) { callScript(triggerStayFunc, &other, gameObject()); }

// Unlike enter and stay, exit passes only the other collider, not this object.
void CUnitComponent::onTriggerExit(engine::Collider& other) { callScript(triggerExitFunc, &other); }

void CUnitComponent::onCollisionEnter(const engine::Collision& collision) { callScript(collisionEnterFunc, collision); }

void CUnitComponent::onCollisionStay(const engine::Collision& collision) { callScript(collisionStayFunc, collision); }

void CUnitComponent::onCollisionExit(const engine::Collision& collision) { callScript(collisionExitFunc, collision); }

void CUnitComponent::onControllerColliderHit(const engine::ControllerColliderHit& hit) {
    callScript(controllerColliderHitFunc, hit);
}

}  // namespace quillmoor
