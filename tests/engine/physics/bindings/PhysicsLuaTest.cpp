// The physics types driven from Lua over a real engine: colliders and bodies made and set up by
// scripts, queries, the layer switches, a contact record and a controller hit handed to scripts
// (and kept after their objects are gone), and NaN refused naming the member.
#include "../PhysicsTestSupport.h"

#include "engine/base/Log.h"
#include "engine/base/PhysicsSettings.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/bindings/PhysicsBindings.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace physicstest;
using testsupport::errorOf;
using testsupport::eval;

// Runs Lua chunks against a real engine and compares what the scripts see with what the C++ side
// holds. The fixture puts the engine and physics bindings into one registry, registers them on the
// Lua state and starts it. Tests then create objects as Lua globals or push C++ records in with
// setGlobal, run frames where the simulation must advance, and read results back through eval or
// errorOf. The layer collision switches live in a shared settings instance, so the destructor
// resets them for the next test.
class PhysicsLuaTest : public ::testing::Test {
protected:
    PhysicsLuaTest() {
        engine_.time().setFixedFrameDelta(0.02f);
        BindingRegistry registry;
        addEngineBindings(registry);
        addPhysicsBindings(registry);
        registry.registerAll(lua_);
        lua_.start();
    }
    ~PhysicsLuaTest() override { PhysicsSettings::instance().resetLayerCollisions(); }
    // Lua prints a chunk name that starts with '=' as it stands, so messages from these chunks
    // begin with "test:".
    void run(const std::string& code) { lua_.doString(code, "=test"); }
    template <class T>
    void setGlobal(const char* name, const T& value) {
        // The push leaves one value on the stack and lua_setglobal pops it, so the stack ends as
        // it began.
        LuaValue<T>::push(lua_.raw(), value);
        lua_setglobal(lua_.raw(), name);
    }

    LogCapture log_;
    Engine engine_;
    // Declared after the engine and so destroyed before it: the Lua state goes while the engine
    // that its objects belong to still exists.
    LuaState lua_;
};

TEST_F(PhysicsLuaTest, ScriptsBuildCollidersAndQueryThem) {
    // Along the x axis the trigger capsule sits at 1, the wall spans 2.5 to 3.5 and the ball on
    // layer 4 spans 5.5 to 6.5. No frame runs in this test, so the queries must see colliders as
    // soon as scripts have made and moved them.
    run(R"(
        wall = Engine.GameObject.New("Wall")
        wall.transform.position = Vector3.New(3, 0, 0)
        box = wall:addComponent("BoxCollider")
        box.size = Vector3.New(1, 2, 2)
        far = Engine.GameObject.New("Far")
        far.layer = 4
        far.transform.position = Vector3.New(6, 0, 0)
        ball = far:addComponent("SphereCollider")
        ball.radius = 0.5
        zone = Engine.GameObject.New("Zone")
        zone.transform.position = Vector3.New(1, 0, 0)
        zone:addComponent("CapsuleCollider").isTrigger = true
    )");
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "box.size.y"), 2);
    EXPECT_TRUE(eval<bool>(lua_, "Engine.GameObject.find('Zone'):getComponent('CapsuleCollider').isTrigger"));
    // The binding returns two values, the success flag and the hit. Ignoring triggers lets the ray
    // pass the zone and reach the wall's face at 2.5.
    run(R"(ok, hit = Engine.Physics.raycast(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), 100, -1,
                                              Engine.QueryTriggerInteraction.Ignore))");
    EXPECT_TRUE(eval<bool>(lua_, "ok"));
    EXPECT_EQ(eval<std::string>(lua_, "hit.gameObject.name"), "Wall");
    EXPECT_NEAR(eval<double>(lua_, "hit.distance"), 2.5, 1e-3);
    EXPECT_TRUE(eval<bool>(lua_, "hit.collider == box"));
    // The outer parentheses cut the call's two results down to the flag; select(2, ...) in the
    // next check picks the hit instead.
    EXPECT_TRUE(eval<bool>(lua_, "(Engine.Physics.raycast(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0)))"));
    EXPECT_EQ(eval<std::string>(lua_, "select(2, Engine.Physics.raycast(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0))).gameObject.name"),
              "Zone");
    EXPECT_EQ(eval<int>(lua_, "#Engine.Physics.raycastAll(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0))"), 3);
    // An infinite distance is accepted here, unlike NaN, and the mask with bit 4 alone leaves just
    // the ball.
    EXPECT_EQ(eval<int>(lua_, "#Engine.Physics.raycastAll(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), 1/0, bit.lshift(1, 4))"), 1);
    EXPECT_FALSE(eval<bool>(lua_, "(Engine.Physics.raycast(Vector3.New(0, 5, 0), Vector3.New(1, 0, 0)))"));
    EXPECT_EQ(eval<std::string>(lua_, "Engine.Physics.overlapSphere(Vector3.New(6, 0, 0), 0.2)[1].gameObject.name"), "Far");
    // The half extents of 2 make the box span 2.5 to 6.5, which takes in the wall and the ball.
    EXPECT_EQ(eval<int>(lua_, "#Engine.Physics.overlapBox(Vector3.New(4.5, 0, 0), Vector3.New(2, 1, 1))"), 2);
    // The wall is 2 high, so its top is at y = 1. A sphere centred at 1.3 reaches down to 0.8 and
    // touches it.
    EXPECT_TRUE(eval<bool>(lua_, "(Engine.Physics.sphereCast(Vector3.New(0, 1.3, 0), 0.5, Vector3.New(1, 0, 0)))"));
    // Leaving out the third argument means ignore. The pair is set as (4, 9) and read as (9, 4),
    // since the order of the layers must not matter.
    run("Engine.Physics.ignoreLayerCollision(4, 9)");
    EXPECT_TRUE(PhysicsSettings::instance().getIgnoreLayerCollision(9, 4));
    EXPECT_TRUE(eval<bool>(lua_, "Engine.Physics.getIgnoreLayerCollision(4, 9)"));
    run("Engine.Physics.ignoreLayerCollision(4, 9, false)");
    EXPECT_FALSE(PhysicsSettings::instance().getIgnoreLayerCollision(9, 4));
    // Layers run from 0 to 31, so 32 is the first number past the end.
    EXPECT_NE(errorOf(lua_, "Engine.Physics.ignoreLayerCollision(4, 32)").find("no layer 32"), std::string::npos);
}

TEST_F(PhysicsLuaTest, BodiesFallUnderTheScriptsGravityAndTakeForces) {
    run(R"(
        Engine.Physics.gravity = Vector3.New(0, -20, 0)
        crate = Engine.GameObject.New("Crate")
        crate:addComponent("BoxCollider")
        body = crate:addComponent("Rigidbody")
        body.mass = 2
        body.drag = 0
    )");
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "Engine.Physics.gravity.y"), -20);
    engine_.runFrame(0.02f);
    // One frame is one step of 0.02 s, so the speed is -20 * 0.02 = -0.4. Drag is zero so that
    // nothing lessens it.
    EXPECT_NEAR(eval<double>(lua_, "body.velocity.y"), -0.4, 1e-4);
    // Gravity and the speed gained so far are cleared first, so that only the impulse counts: 4 /
    // mass 2 = 2. Applied as a plain force over one step it would give just 0.04.
    run("body.useGravity = false body.velocity = Vector3.New(0, 0, 0) body:addForce(Vector3.New(4, 0, 0), Engine.ForceMode.Impulse)");
    engine_.runFrame(0.02f);
    EXPECT_NEAR(eval<double>(lua_, "body.velocity.x"), 2, 1e-4);
    EXPECT_NE(errorOf(lua_, "body:addForce(Vector3.New(1, 0, 0), 3)").find("no force mode 3"), std::string::npos);
    // A kinematic body is moved by the step, so the transform is read after the frame.
    run("body.isKinematic = true body:movePosition(Vector3.New(0, 10, 0))");
    engine_.runFrame(0.02f);
    EXPECT_NEAR(eval<double>(lua_, "crate.transform.position.y"), 10, 1e-4);
}

TEST_F(PhysicsLuaTest, NaNAndInfinitiesFromScriptsAreErrorsNamingTheMember) {
    run(R"(
        thing = Engine.GameObject.New("Thing")
        box = thing:addComponent("BoxCollider")
        body = thing:addComponent("Rigidbody")
        controller = Engine.GameObject.New("Walker"):addComponent("CharacterController")
        capsule = thing:addComponent("CapsuleCollider")
        nan = 0 / 0
    )");
    // Each pair holds a chunk and a part of the error it must raise. The raycast distance is
    // refused only when it is not a number, because infinity is a valid length there; the
    // capsule's direction is a range check, not a NaN one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"box.size = Vector3.New(nan, 1, 1)", "BoxCollider.size: the value must be finite"},
        {"box.center = Vector3.New(0, 1/0, 0)", "BoxCollider.center: the value must be finite"},
        {"body.velocity = Vector3.New(nan, 0, 0)", "Rigidbody.velocity: the value must be finite"},
        {"body:addForce(Vector3.New(0, -1/0, 0))", "Rigidbody.addForce: the value must be finite"},
        {"body.mass = nan", "Rigidbody.mass: the value must be a finite number"},
        {"body:movePosition(Vector3.New(nan, 0, 0))", "Rigidbody.movePosition: the value must be finite"},
        {"controller:move(Vector3.New(nan, 0, 0))", "CharacterController.move: the value must be finite"},
        {"controller.radius = 1/0", "CharacterController.radius: the value must be a finite number"},
        {"capsule.direction = 3", "CapsuleCollider.direction: the direction is 0 (x), 1 (y) or 2 (z), got 3"},
        {"Engine.Physics.gravity = Vector3.New(0, nan, 0)", "Physics.gravity: the value must be finite"},
        {"Engine.Physics.raycast(Vector3.New(nan, 0, 0), Vector3.New(1, 0, 0))", "Physics.raycast: the value must be finite"},
        {"Engine.Physics.raycast(Vector3.New(0, 0, 0), Vector3.New(1, 0, 0), nan)", "Physics.raycast: the distance must be a number"},
        {"Engine.Physics.overlapSphere(Vector3.New(0, 0, 0), nan)", "Physics.overlapSphere: the value must be a finite number"},
    };
    // The streamed message is evaluated only when the check fails, so a passing case runs its
    // chunk once.
    for (const auto& [code, expected] : cases)
        EXPECT_NE(errorOf(lua_, code).find(expected), std::string::npos) << code << " gave: " << errorOf(lua_, code);
    // The failed assignments must leave the earlier values in place.
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "box.size.x"), 1) << "the value stays";
    // The property is a float widened to double, so the literal needs its f suffix: the double
    // -9.81 is a different number.
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "Engine.Physics.gravity.y"), -9.81f);
}

TEST_F(PhysicsLuaTest, ContactRecordsReachScriptsAndOutliveTheirObjects) {
    GameObject* ground = object(engine_, "Ground", {0, -0.5f, 0});
    box(ground, {10, 1, 10});
    GameObject* ball = object(engine_, "Ball", {0, 0.6f, 0});
    sphere(ball, 0.5f);
    body(ball, false);
    auto* atBall = ball->addComponent<Recorder>();
    // The ball's underside starts 0.1 above the ground's top at y = 0 and lands after roughly 0.15
    // s. The limit of 50 frames, one second, ends the loop if no contact is ever reported.
    for (int i = 0; i < 50 && atBall->collisions.empty(); ++i) engine_.runFrame(0.02f);
    ASSERT_FALSE(atBall->collisions.empty());
    setGlobal("collision", atBall->collisions.front());

    GameObject* player = object(engine_, "Player", {0, 3, 0});
    auto* controller = player->addComponent<CharacterController>();
    auto* atPlayer = player->addComponent<Recorder>();
    // The hit is recorded during move itself; no frame runs between the move and the check.
    controller->move({0, -3, 0});
    ASSERT_FALSE(atPlayer->hits.empty());
    setGlobal("hit", atPlayer->hits.front());

    EXPECT_EQ(eval<std::string>(lua_, "collision.collider.gameObject.name"), "Ground");
    EXPECT_EQ(eval<std::string>(lua_, "collision.gameObject.name"), "Ground");
    // The ground has a collider but no body, so the record has no rigidbody to give.
    EXPECT_TRUE(eval<bool>(lua_, "collision.rigidbody == nil"));
    EXPECT_GE(eval<int>(lua_, "collision.contactCount"), 1);
    // The normal points from the ground towards the ball that received the record. The contacts
    // table counts from 1 in the Lua way, while getContact below counts from 0.
    EXPECT_NEAR(eval<double>(lua_, "collision.contacts[1].normal.y"), 1, 1e-3);
    EXPECT_EQ(eval<std::string>(lua_, "collision:getContact(0).thisCollider.gameObject.name"), "Ball");
    // The value is the other side's velocity relative to the ball: the ground rests and the ball
    // falls, so y is positive.
    EXPECT_GT(eval<double>(lua_, "collision.relativeVelocity.y"), 0);
    EXPECT_NE(errorOf(lua_, "collision:getContact(99)").find("Collision.getContact: no contact 99"), std::string::npos);

    EXPECT_EQ(eval<std::string>(lua_, "hit.gameObject.name"), "Ball");
    EXPECT_EQ(eval<std::string>(lua_, "hit.controller.gameObject.name"), "Player");
    EXPECT_TRUE(eval<bool>(lua_, "hit.rigidbody ~= nil"));
    EXPECT_NEAR(eval<double>(lua_, "hit.moveDirection.y"), -1, 1e-6);
    EXPECT_GT(eval<double>(lua_, "hit.moveLength"), 0.5);
    EXPECT_EQ(eval<std::string>(lua_, "hit.controller.isGrounded and 'grounded' or 'not'"), "grounded");

    engine_.scene().destroyImmediate(ground);
    engine_.scene().destroyImmediate(ball);
    engine_.runFrame(0.02f);  // the end of the frame frees them
    // References to destroyed objects turn into nil, while plain numbers such as the normal are
    // still readable from the record.
    EXPECT_TRUE(eval<bool>(lua_, "collision.collider == nil and collision.gameObject == nil"));
    EXPECT_TRUE(eval<bool>(lua_, "hit.collider == nil and hit.rigidbody == nil"));
    EXPECT_NEAR(eval<double>(lua_, "collision.contacts[1].normal.y"), 1, 1e-3) << "the values stay";
}

TEST_F(PhysicsLuaTest, TheOutlineCollidersPathsAreReadAndWritten) {
    GameObject* image = object(engine_, "Image", {0, 0, 0});
    image->addComponent<PolygonCollider2D>();
    // setPath counts paths from 0, so index 1 is the second one and needs a pathCount of 2.
    run(R"(
        outline = Engine.GameObject.find("Image"):getComponent("PolygonCollider2D")
        outline.pathCount = 2
        outline:setPath(1, {Vector2.New(0, 0), Vector2.New(1, 0), Vector2.New(0, 1)})
    )");
    EXPECT_EQ(eval<int>(lua_, "outline.pathCount"), 2);
    // The path just written has three points, so the four counted here belong to the first path,
    // which the script left alone.
    EXPECT_EQ(eval<int>(lua_, "#outline.points"), 4);
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "outline:getPath(1)[2].x"), 1);
    // Reading a path that does not exist gives an empty table, but writing to a negative index is
    // an error.
    EXPECT_EQ(eval<int>(lua_, "#outline:getPath(5)"), 0);
    EXPECT_NE(errorOf(lua_, "outline:setPath(-1, {})").find("no path -1"), std::string::npos);
}

}  // namespace
}  // namespace engine
