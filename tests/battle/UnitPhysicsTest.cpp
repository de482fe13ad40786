// A unit in a real physics world: its character controller walking through a trigger and into a
// wall, a falling body landing, each event reaching the unit's table with its arguments; and a
// script error inside one of them.
#include "BattleFixture.h"
#include "battle/CUnitComponent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <string>

namespace quillmoor {
namespace {

// Steps a small physics world and checks which functions of a unit's Lua table run, and with what
// arguments. The constructor fills the table with recording handlers, then builds a hero whose
// character controller and unit component share one object. Each test adds colliders, runs frames
// of one fixed step and compares the text that calls() returns. Reading that text also empties it,
// so a later calls() shows just what came since.
class UnitPhysicsTest : public testing::BattleFixture {
protected:
    UnitPhysicsTest() {
        // The loop gives every event a recorder, and the two later definitions replace theirs so
        // that the touched object is recorded instead of the collision or hit. A record reads as
        // event, argument count, arguments: "onTriggerExit 2 hero Saw" is a call with the table
        // itself and the saw.
        run(R"(
hero = { name = 'hero' }
for _, event in ipairs({ 'onTriggerEnter', 'onTriggerStay', 'onTriggerExit', 'onCollisionEnter',
                         'onCollisionStay', 'onCollisionExit', 'onControllerColliderHit' }) do
  hero[event] = function(...) record(event, ...) end
end
-- The records by what they touched.
function hero.onCollisionEnter(self, collision, ...)
  record('onCollisionEnter', self, collision.gameObject, ...)
end
function hero.onControllerColliderHit(self, hit, ...)
  record('onControllerColliderHit', self, hit.gameObject, ...)
end
)");
        heroObject_ = object("Hero");
        heroObject_->transform()->setPosition({-3, 1, 0});
        controller_ = heroObject_->addComponent<engine::CharacterController>();
        unit_ = heroObject_->addComponent<CUnitComponent>();
        // Init comes after the script has run because it looks the handlers up in the table;
        // functions assigned later do not reach this unit.
        unit_->Init(table("hero"));
    }
    engine::BoxCollider* box(const char* name, engine::Vector3 position, engine::Vector3 size, bool trigger) {
        auto* go = object(name);
        go->transform()->setPosition(position);
        auto* b = go->addComponent<engine::BoxCollider>();
        b->setSize(size);
        b->setIsTrigger(trigger);
        return b;
    }
    // Frames of one physics step each, the hero moving `step` along x in each.
    void walk(int count, float step) {
        for (int i = 0; i < count; ++i) {
            controller_->move({step, 0, 0});
            frames(1, engine_->time().fixedDeltaTime());
        }
    }

    engine::GameObject* heroObject_ = nullptr;
    engine::CharacterController* controller_ = nullptr;
    CUnitComponent* unit_ = nullptr;
};

TEST_F(UnitPhysicsTest, ATriggerPassedThroughReachesTheTableEnterStayAndExitWithTheirArguments) {
    // The saw fills x from -0.2 to 0.2. The hero starts at -3, so 20 steps of 0.1 end at -1 and
    // the next 20 end at 1, beyond it.
    box("Saw", {0, 1, 0}, {0.4f, 2, 2}, true);
    walk(20, 0.1f);  // up to x = -1: not there yet
    EXPECT_EQ(calls(), "");
    walk(20, 0.1f);  // through it
    const std::string seen = calls();
    // Position 0 means nothing was recorded before the enter, and the first stay follows it
    // directly.
    EXPECT_EQ(seen.find("onTriggerEnter 3 hero Saw Hero;onTriggerStay 3 hero Saw Hero;"), 0u) << seen;
    EXPECT_NE(seen.find("onTriggerStay 3 hero Saw Hero;onTriggerExit 2 hero Saw"), std::string::npos) << seen;
    walk(10, 0.1f);
    EXPECT_EQ(calls(), "");
}

TEST_F(UnitPhysicsTest, AWallTheControllerRunsIntoReachesTheTableAsAControllerHit) {
    box("Wall", {0, 1, 0}, {0.4f, 3, 3}, false);
    walk(40, 0.1f);
    const std::string seen = calls();
    EXPECT_EQ(seen.find("onControllerColliderHit 2 hero Wall"), 0u) << seen;
    // Unblocked, 40 steps of 0.1 would have brought the hero from -3 to 1.
    EXPECT_LT(heroObject_->transform()->position().x, 0);
}

TEST_F(UnitPhysicsTest, ABodyLandingOnTheUnitReachesItsTableAsACollision) {
    // The box is 1 high and centred at -0.5, which puts its top at y = 0; the ball's lowest point
    // starts 1.5 above it.
    box("Ground", {0, -0.5f, 0}, {10, 1, 10}, false);
    auto* ball = object("Ball");
    ball->transform()->setPosition({3, 2, 0});
    ball->addComponent<engine::SphereCollider>()->setRadius(0.5f);
    ball->addComponent<engine::Rigidbody>();
    auto* ballUnit = ball->addComponent<CUnitComponent>();
    // The ball's unit shares the hero's table, so its landing is recorded as "hero" although the
    // object is Ball.
    ballUnit->Init(table("hero"));
    frames(60, engine_->time().fixedDeltaTime());
    const std::string seen = calls();
    EXPECT_EQ(seen.find("onCollisionEnter 2 hero Ground"), 0u) << seen;
}

TEST_F(UnitPhysicsTest, AScriptErrorInACallbackIsLoggedAndTheNextEventsStillArrive) {
    run(R"(
function hero.onTriggerEnter(self) error('the saw is blunt') end
)");
    // The functions were looked up in Init: this unit takes the failing one.
    auto* other = object("Other");
    other->transform()->setPosition({-3, 1, 4});
    auto* otherController = other->addComponent<engine::CharacterController>();
    other->addComponent<CUnitComponent>()->Init(table("hero"));
    // This saw fills z from 5.8 to 6.2. The other unit walks from z = 4 to 8 through it, while the
    // hero stays at z = 0.
    box("Saw", {-3, 1, 6}, {2, 2, 0.4f}, true);
    unit_->SetAlpha(0.5f);
    for (int i = 0; i < 40; ++i) {
        otherController->move({0, 0, 0.1f});
        frames(1, engine_->time().fixedDeltaTime());
    }
    EXPECT_TRUE(log_.containsSubstring("exception in CUnitComponent.onTriggerEnter of 'Other'"));
    EXPECT_TRUE(log_.containsSubstring("the saw is blunt"));
    const std::string seen = calls();
    EXPECT_NE(seen.find("onTriggerExit 2 hero Saw"), std::string::npos) << seen;
    // The failing function took the recorder's place for this unit, so an enter leaves a log entry
    // but no record.
    EXPECT_EQ(seen.find("onTriggerEnter"), std::string::npos) << seen;
}

}  // namespace
}  // namespace quillmoor
