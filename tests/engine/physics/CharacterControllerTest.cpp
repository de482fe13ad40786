// The character controller on a floor: landing, walking into a wall, climbing a low step and
// not a high one, walking through a trigger, and its hits, event by event.
#include "PhysicsTestSupport.h"

#include "engine/base/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

using namespace physicstest;
using Events = std::vector<std::string>;

// Walks a controller over a floor whose top is at y = 0 and checks the flags, the position and the
// recorded hits of each move. The player starts at 1.2 with its feet at 0.2, so a test first moves
// it down to land it. Moves take effect at once; the tests run frames only where they need trigger
// events, simpleMove's time or the raycasts.
class CharacterControllerTest : public ::testing::Test {
protected:
    CharacterControllerTest() {
        engine_.time().setFixedFrameDelta(0.02f);
        floor_ = box(object(engine_, "Floor", {0, -0.5f, 0}), {40, 1, 40});
        player_ = object(engine_, "Player", {0, 1.2f, 0});
        controller_ = player_->addComponent<CharacterController>();
        recorder_ = player_->addComponent<Recorder>();
    }
    // Walks along +x in steps of 0.1 with a little gravity.
    void walk(int steps) {
        for (int i = 0; i < steps; ++i) controller_->move({0.1f, -0.05f, 0});
    }
    // The position is the middle of the capsule, 1 above its lowest point. At rest on the floor
    // this gives the skin width, not 0.
    float feet() const { return player_->transform()->position().y - 1; }

    LogCapture log_;
    Engine engine_;
    BoxCollider* floor_;
    GameObject* player_;
    CharacterController* controller_;
    Recorder* recorder_;
};

TEST_F(CharacterControllerTest, ItLandsOnTheFloorAndReportsTheHit) {
    int flags = controller_->move({0, -1, 0});
    EXPECT_EQ(flags, CollidedBelow);
    EXPECT_TRUE(controller_->isGrounded());
    EXPECT_NEAR(feet(), controller_->skinWidth(), 1e-3) << "it keeps its skin above the floor";
    ASSERT_EQ(recorder_->take(), Events{"hit Floor"});
    // take() empties only the events; hits keeps its records, so the landing can still be read
    // here.
    const ControllerColliderHit& hit = recorder_->hits.back();
    EXPECT_EQ(hit.collider, floor_);
    EXPECT_EQ(hit.controller, controller_);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3);
    EXPECT_NEAR(hit.point.y, 0, 1e-3);
    EXPECT_NEAR(hit.moveDirection.y, -1, 1e-6);
    // The length is the distance covered, not the 1 asked for: the feet had 0.2 to fall, less the
    // skin.
    EXPECT_NEAR(hit.moveLength, 0.2f - controller_->skinWidth(), 1e-3);

    EXPECT_EQ(controller_->move({0, 0.5f, 0}), CollidedNone) << "moving up leaves the floor";
    EXPECT_FALSE(controller_->isGrounded());
    EXPECT_TRUE(recorder_->take().empty());
    EXPECT_EQ(controller_->move({0, 0.0001f, 0}), CollidedNone) << "below minMoveDistance";
}

TEST_F(CharacterControllerTest, AWallStopsItAtItsSkinAndIsReportedOncePerMove) {
    box(object(engine_, "Wall", {3, 1, 0}), {1, 4, 10});
    controller_->move({0, -1, 0});
    // Drops the landing hit, so the next take() holds the wall move alone.
    recorder_->take();
    int flags = controller_->move({5, -0.05f, 0});
    EXPECT_EQ(flags, CollidedSides | CollidedBelow);
    // The wall's near face is at 3 - 0.5 = 2.5, and the capsule's radius takes off another 0.5.
    EXPECT_NEAR(player_->transform()->position().x, 2.5f - 0.5f - controller_->skinWidth(), 0.01f);
    EXPECT_EQ(recorder_->take(), (Events{"hit Wall", "hit Floor"}));
    // Sliding along the wall: the part of the move into it is dropped, the rest goes on.
    controller_->move({1, -0.05f, 1});
    EXPECT_NEAR(player_->transform()->position().z, 1, 0.01f);
    // The same stop as above, 2.0 less a skin of about 0.08.
    EXPECT_NEAR(player_->transform()->position().x, 1.92f, 0.01f);
}

TEST_F(CharacterControllerTest, ItClimbsAStepUpToItsStepOffsetAndNoHigher) {
    box(object(engine_, "Low", {2, 0.1f, 0}), {1, 0.2f, 4});   // top at 0.2 < stepOffset 0.3
    box(object(engine_, "High", {4, 0.25f, 0}), {1, 0.5f, 4}); // top at 0.5
    controller_->move({0, -1, 0});
    // Twenty steps cover 2 units, which ends over the low step: it spans x from 1.5 to 2.5.
    walk(20);
    EXPECT_GT(player_->transform()->position().x, 2);
    EXPECT_NEAR(feet(), 0.2f + controller_->skinWidth(), 0.02f) << "standing on the low step";
    walk(20);
    // Unhindered, the walk would reach 4. The high step's face at 3.5 holds it at about 2.92.
    EXPECT_NEAR(player_->transform()->position().x, 3.5f - 0.5f - controller_->skinWidth(), 0.02f);
    EXPECT_NEAR(feet(), controller_->skinWidth(), 0.02f) << "back on the floor, before the high step";
    // After 29 moves x is about 2.9. The 30th would pass 2.92 and is the first to hit, so moves 30
    // to 40 give 11 hits.
    auto heard = recorder_->take();
    // One hit a move, from the move that first reached it to the last one.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "hit High"), 11);
}

TEST_F(CharacterControllerTest, ItStandsUprightWhenItsObjectIsTurned) {
    player_->transform()->setEulerAngles({0, 0, 90});
    engine_.runFrame(0.02f);
    RaycastHit hit;
    auto& world = PhysicsWorld::of(engine_);
    // An upright capsule reaches 1 above its centre, so it meets this ray. Lying down it would
    // reach only its radius, 0.5, and the ray would pass over it.
    ASSERT_TRUE(world.raycast({-5, 2.0f, 0}, {1, 0, 0}, hit));  // 0.8 above its centre
    EXPECT_EQ(hit.collider(), controller_);
    // At x = 0.8 the ray misses the upright radius of 0.5 but would cross a capsule lying along x,
    // which reaches 1.
    EXPECT_FALSE(world.raycast({0.8f, 1.2f, -5}, {0, 0, 1}, hit)) << "not lying along x";
}

TEST_F(CharacterControllerTest, PlacedIntoAWallItIsPushedOutByItsNextMove) {
    box(object(engine_, "Wall", {3, 1, 0}), {1, 4, 10});
    controller_->move({0, -1, 0});
    player_->transform()->setPosition({2.2f, 1.08f, 0});  // 0.2 deep in the wall's face at 2.5
    controller_->move({0, 0, 0.1f});
    // The move has no x part, so the change from 2.2 comes from the push alone. It ends touching
    // the face, 2.5 - 0.5, without the skin in between.
    EXPECT_NEAR(player_->transform()->position().x, 2.0f, 0.01f);
    EXPECT_NEAR(player_->transform()->position().z, 0.1f, 0.01f);
}

TEST_F(CharacterControllerTest, ATriggerSeesItPassAndItsHitsLeaveTriggersOut) {
    GameObject* zone = object(engine_, "Zone", {1, 1, 0});
    box(zone, {0.5f, 2, 2}, true);
    auto* atZone = zone->addComponent<Recorder>();
    controller_->move({0, -1, 0});
    recorder_->take();
    Events heard;
    // The zone spans x from 0.75 to 1.25, so a capsule of radius 0.5 overlaps it from about 0.25
    // to 1.75. The 25 moves reach 2.5, which takes in both the enter and the exit.
    for (int i = 0; i < 25; ++i) {
        controller_->move({0.1f, -0.05f, 0});
        engine_.runFrame(0.02f);
        for (auto& e : atZone->take()) heard.push_back(e);
    }
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front(), "triggerEnter Player");
    EXPECT_EQ(heard.back(), "triggerExit Player");
    for (size_t i = 1; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i], "triggerStay Player");
    // The player's own recorder hears the trigger events too, so they are let through by prefix; a
    // "hit Zone" would fail.
    for (auto& e : recorder_->take()) EXPECT_TRUE(e == "hit Floor" || e.rfind("trigger", 0) == 0) << e;
}

TEST_F(CharacterControllerTest, SimpleMoveFallsUnderGravityAndWalks) {
    // Matches the 0.1 frames below. Twenty of them are 2 s, about 2 units at speed 1, so the bound
    // of 1.5 leaves room.
    engine_.time().setFixedFrameDelta(0.1f);
    for (int i = 0; i < 20; ++i) {
        controller_->simpleMove({1, 5, 0});  // y is ignored
        engine_.runFrame(0.1f);
    }
    EXPECT_TRUE(controller_->isGrounded());
    EXPECT_NEAR(feet(), controller_->skinWidth(), 0.01f);
    EXPECT_GT(player_->transform()->position().x, 1.5f);
}

TEST_F(CharacterControllerTest, AHitCallbackThatDisablesTheControllerEndsTheMoveSafely) {
    recorder_->then = [&](const std::string&) { controller_->setEnabled(false); };
    box(object(engine_, "Wall", {1.5f, 1, 0}), {1, 4, 10});
    // This move would meet both the wall, whose face is at x = 1, and the floor. The callback
    // switches the controller off at the first of them.
    controller_->move({3, -1, 0});
    EXPECT_EQ(recorder_->take().size(), 1u) << "the second hit is not delivered";
    EXPECT_EQ(controller_->move({1, 0, 0}), CollidedNone);
    // The floor and the wall remain; the disabled controller is no longer counted.
    EXPECT_EQ(PhysicsWorld::of(engine_).colliderCount(), 2);
}

}  // namespace
}  // namespace engine
