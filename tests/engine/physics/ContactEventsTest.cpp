// Contact events of each pair kind, event by event: a body moving through a static trigger, a
// falling body landing on static ground and lifted off it, the layer matrix switching a pair off
// and on, colliders leaving inside a callback, and a callback that throws.
#include "PhysicsTestSupport.h"

#include "engine/base/Log.h"
#include "engine/base/PhysicsSettings.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ObjectTemplate.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace physicstest;
using Events = std::vector<std::string>;

// Places a few objects, runs the engine one fixed step at a time and compares the exact list of
// events each Recorder heard. A changed position or setting shows in the events of the next step,
// so each test changes something, steps, then drains the lists with take(). Recorders usually sit
// on both objects of a pair, because the order in which the two sides are told matters when a
// callback removes one of them.
class ContactEventsTest : public ::testing::Test {
protected:
    ContactEventsTest() { engine_.time().setFixedFrameDelta(0.02f); }
    // The layer matrix is shared by the whole process. Resetting it here also covers a test that
    // an ASSERT ends while a pair is still switched off.
    ~ContactEventsTest() override { PhysicsSettings::instance().resetLayerCollisions(); }
    // One frame of the engine: one fixed step of 0.02 s.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_.runFrame(0.02f);
    }

    LogCapture log_;
    Engine engine_;
};

// A kinematic ball carried through a trigger box half a unit per step.
struct Gate {
    GameObject* gate;
    GameObject* mover;
    Recorder* atGate;
    Recorder* atMover;
};

Gate makeGate(Engine& engine) {
    Gate g;
    // Made before the mover, and the order counts: the side that joined first is told first, which
    // the tests that leave inside a callback depend on.
    g.gate = object(engine, "Gate", {0, 0, 0});
    box(g.gate, {1, 1, 1}, true);
    g.atGate = g.gate->addComponent<Recorder>();
    g.mover = object(engine, "Mover", {-1.5f, 0, 0});
    sphere(g.mover, 0.25f);
    // Kinematic, so gravity does not move it and the ball stays where a test puts it.
    body(g.mover, true);
    g.atMover = g.mover->addComponent<Recorder>();
    return g;
}

TEST_F(ContactEventsTest, ABodyPassingThroughATriggerEntersStaysAndExitsOnBothSides) {
    Gate g = makeGate(engine_);
    // Positions of the ball's centre at each step, and what the gate hears then.
    const std::vector<std::pair<float, Events>> path = {
        {-1.0f, {}},
        {-0.5f, {"triggerEnter Mover"}},
        {0.0f, {"triggerStay Mover"}},
        {0.5f, {"triggerStay Mover"}},
        {1.0f, {"triggerExit Mover"}},
        {1.5f, {}},
    };
    // The gate reaches 0.5 from its centre and the ball 0.25, so they overlap while x is within
    // 0.75 of 0. That makes -0.5 the first position inside and 1.0 the first one outside again.
    for (const auto& [x, expected] : path) {
        g.mover->transform()->setPosition({x, 0, 0});
        step();
        EXPECT_EQ(g.atGate->take(), expected) << "at x = " << x;
        Events mirrored;
        // Keeps the word before the space and swaps the name: "triggerEnter Mover" becomes
        // "triggerEnter Gate". Both sides must hear the same kind of event in the same step.
        for (const std::string& e : expected) mirrored.push_back(e.substr(0, e.find(' ')) + " Gate");
        EXPECT_EQ(g.atMover->take(), mirrored) << "at x = " << x;
    }
}

TEST_F(ContactEventsTest, AFallingBodyLandsStaysAndLeavesWithCollisionRecords) {
    GameObject* ground = object(engine_, "Ground", {0, -0.5f, 0});
    BoxCollider* groundBox = box(ground, {10, 1, 10});
    auto* atGround = ground->addComponent<Recorder>();
    GameObject* ball = object(engine_, "Ball", {0, 1, 0});
    sphere(ball, 0.5f);
    Rigidbody* rb = body(ball, false);
    auto* atBall = ball->addComponent<Recorder>();

    // The cap of 200 steps, 4 s, turns a ball that never lands into a failed check instead of an
    // endless loop.
    int frames = 0;
    while (atBall->events.empty() && frames < 200) step(), ++frames;
    ASSERT_EQ(atBall->take(), Events{"collisionEnter Ground"});
    EXPECT_EQ(atGround->take(), Events{"collisionEnter Ball"});
    // take() leaves the collision records alone, so front() is still the landing.
    const Collision& landing = atBall->collisions.front();
    EXPECT_EQ(landing.collider, groundBox);
    // A record names the other side's body. The ground has none, while the ground's own record
    // below names the ball's.
    EXPECT_EQ(landing.rigidbody, nullptr);
    ASSERT_FALSE(landing.contacts.empty());
    EXPECT_NEAR(landing.contacts[0].normal.y, 1, 1e-3);  // from the ground toward the ball
    EXPECT_NEAR(landing.contacts[0].point.y, 0, 0.02);
    EXPECT_GT(landing.relativeVelocity.y, 0.5f);          // the ground comes up at the ball
    EXPECT_GT(landing.impulse.y, 0);
    // The ground sees the same contact with its normal turned round.
    EXPECT_NEAR(atGround->collisions.front().contacts[0].normal.y, -1, 1e-3);
    EXPECT_EQ(atGround->collisions.front().rigidbody, rb);

    // A body that has come to rest must go on giving one stay per step to each side, here for 0.6
    // s.
    for (int i = 0; i < 30; ++i) {
        step();
        ASSERT_EQ(atBall->take(), Events{"collisionStay Ground"}) << "step " << i;
        ASSERT_EQ(atGround->take(), Events{"collisionStay Ball"}) << "step " << i;
    }
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);

    ball->transform()->setPosition({0, 5, 0});
    step();
    EXPECT_EQ(atBall->take(), Events{"collisionExit Ground"});
    EXPECT_EQ(atGround->take(), Events{"collisionExit Ball"});
    // back() is the exit record: the two no longer touch, so it carries no contact points.
    EXPECT_TRUE(atBall->collisions.back().contacts.empty());
    // Another step shows that the exit comes once. The ball is still far above the ground.
    step();
    EXPECT_TRUE(atBall->take().empty());
}

TEST_F(ContactEventsTest, TheLayerMatrixSwitchesAPairOffAndOnFromTheNextStep) {
    GameObject* ground = object(engine_, "Ground", {0, -0.5f, 0});
    ground->setLayer(9);
    box(ground, {10, 1, 10});
    GameObject* ball = object(engine_, "Ball", {0, 0.5f, 0});
    ball->setLayer(8);
    sphere(ball, 0.5f);
    body(ball, false);
    auto* atBall = ball->addComponent<Recorder>();
    step(3);
    // Only the first event is compared, since stays may follow it within the three steps.
    ASSERT_EQ(atBall->take().front(), "collisionEnter Ground");

    PhysicsSettings::instance().ignoreLayerCollision(8, 9, true);
    // The setting alone sends no event; the exit comes from the step that finds the pair switched
    // off.
    EXPECT_TRUE(atBall->take().empty()) << "nothing changes before the next step";
    step();
    EXPECT_EQ(atBall->take(), Events{"collisionExit Ground"});
    step(40);
    EXPECT_TRUE(atBall->take().empty());
    EXPECT_LT(ball->transform()->position().y, -0.5f) << "the ball fell through the ground";

    PhysicsSettings::instance().ignoreLayerCollision(8, 9, false);
    ball->transform()->setPosition({0, 1, 0});
    // The ball has been falling for 41 steps. Without this it would carry that speed into the
    // second landing.
    ball->getComponent<Rigidbody>()->setVelocity({});
    int frames = 0;
    while (atBall->events.empty() && frames < 200) step(), ++frames;
    EXPECT_EQ(atBall->take(), Events{"collisionEnter Ground"});
}

// What the gate and the ball hear when the gate's enter callback takes the ball out of the world.
TEST_F(ContactEventsTest, ACollidersLeavingInsideACallbackGetsItsExitsAndNothingAfter) {
    enum class Leave { DestroyImmediate, Deactivate };
    for (Leave leave : {Leave::DestroyImmediate, Leave::Deactivate}) {
        SCOPED_TRACE(leave == Leave::DestroyImmediate ? "destroyImmediate" : "setActive(false)");
        // A new engine for each way of leaving, so the second pass does not inherit the first
        // one's world. The fixture's engine_ is not used here.
        Engine engine;
        engine.time().setFixedFrameDelta(0.02f);
        Gate g = makeGate(engine);
        // Shares ownership of the ball's Recorder, so that its events can still be read after
        // destroyImmediate has taken the object away.
        auto keepMover = g.atMover->shared_from_this();
        g.atGate->then = [&](const std::string& event) {
            // The hook also runs for the exit that leaving causes; this check stops it from
            // removing the ball a second time.
            if (event != "triggerEnter Mover") return;
            if (leave == Leave::DestroyImmediate) engine.scene().destroyImmediate(g.mover);
            else g.mover->setActive(false);
        };
        g.mover->transform()->setPosition({0, 0, 0});
        engine.runFrame(0.02f);
        // Recorder notes the event before it calls the hook, so the enter stands first. The exit
        // then arrives within the same frame.
        EXPECT_EQ(g.atGate->take(), (Events{"triggerEnter Mover", "triggerExit Mover"}));
        // The gate's side came first (it joined first): the ball never heard its enter, so it
        // hears no exit either.
        EXPECT_TRUE(g.atMover->take().empty());
        engine.runFrame(0.02f);
        engine.runFrame(0.02f);
        EXPECT_TRUE(g.atGate->take().empty());
        EXPECT_TRUE(g.atMover->take().empty());
        // Only the deactivated ball can come back. The hook is cleared first, or it would switch
        // the ball off again at its new enter.
        if (leave == Leave::Deactivate) {
            g.atGate->then = nullptr;
            g.mover->setActive(true);
            engine.runFrame(0.02f);
            EXPECT_EQ(g.atGate->take(), Events{"triggerEnter Mover"}) << "back in the world, it enters afresh";
            EXPECT_EQ(g.atMover->take(), Events{"triggerEnter Gate"});
        }
    }
}

TEST_F(ContactEventsTest, ADestroyAskedForInACallbackTakesEffectAtTheEndOfTheFrameWithItsExits) {
    Gate g = makeGate(engine_);
    auto keepMover = g.atMover->shared_from_this();
    g.atGate->then = [&](const std::string& event) {
        // Unlike destroyImmediate, this leaves the ball in the world for the rest of the frame. So
        // the ball still hears its own enter, and for that reason gets an exit as well.
        if (event == "triggerEnter Mover") engine_.scene().destroy(g.mover);
    };
    g.mover->transform()->setPosition({0, 0, 0});
    step();
    EXPECT_EQ(g.atGate->take(), (Events{"triggerEnter Mover", "triggerExit Mover"}));
    EXPECT_EQ(g.atMover->take(), (Events{"triggerEnter Gate", "triggerExit Gate"})) << "it works until the frame ends";
    step();
    EXPECT_TRUE(g.atGate->take().empty());
}

TEST_F(ContactEventsTest, AKinematicBodyPushesADynamicOneAndFrozenAxesStayPut) {
    GameObject* pusher = object(engine_, "Pusher", {-1.2f, 0, 0});
    box(pusher, {1, 1, 1});
    Rigidbody* kinematic = body(pusher, true);
    GameObject* crate = object(engine_, "Crate", {0, 0, 0});
    box(crate, {1, 1, 1});
    Rigidbody* dynamic = body(crate, false);
    dynamic->setUseGravity(false);
    // Leaves x as the only free axis, so whatever the crate moves must come from the push. Gravity
    // is off as well.
    dynamic->setConstraints(FreezePositionY | FreezePositionZ | FreezeRotation);
    auto* atCrate = crate->addComponent<Recorder>();
    // The faces start 0.2 apart, at -0.7 and -0.5, and the pusher gains 0.04 a step, so it arrives
    // after about five. After 25 steps it has gone 1 unit, to -0.2, with its front face at 0.3.
    for (int i = 1; i <= 25; ++i) {
        kinematic->movePosition({-1.2f + 0.04f * float(i), 0, 0});
        step();
    }
    EXPECT_NEAR(pusher->transform()->position().x, -0.2f, 1e-4) << "the kinematic body went where it was sent";
    // A crate kept clear of that face would have its centre at 0.8 or beyond; 0.5 leaves the
    // solver some slack.
    EXPECT_GT(crate->transform()->position().x, 0.5f) << "and pushed the crate ahead of it";
    EXPECT_NEAR(crate->transform()->position().y, 0, 1e-4);
    EXPECT_NEAR(crate->transform()->position().z, 0, 1e-4);
    EXPECT_EQ(crate->transform()->rotation(), Quaternion::identity());
    ASSERT_FALSE(atCrate->events.empty());
    EXPECT_EQ(atCrate->events.front(), "collisionEnter Pusher");
}

TEST_F(ContactEventsTest, ABodyWhoseColliderWentWhileItWasOffSimulatesItsNextCollider) {
    GameObject* crate = object(engine_, "Crate", {0, 5, 0});
    auto* first = box(crate, {1, 1, 1});
    Rigidbody* rb = body(crate, false);
    rb->setEnabled(false);
    // The box goes and the sphere comes while the body is off, so enabling it must build the shape
    // from the colliders present then, not from the ones it had before.
    engine_.scene().destroyImmediate(first);
    sphere(crate, 0.5f);
    rb->setEnabled(true);
    step(10);
    EXPECT_LT(crate->transform()->position().y, 4.9f) << "the sphere is the body's shape now, and it falls";
}

TEST_F(ContactEventsTest, LeavingInsideAStayGivesBothSidesTheirExitsOnce) {
    Gate g = makeGate(engine_);
    g.mover->transform()->setPosition({0, 0, 0});
    step();
    // Drains the enters, so the lists below start with the stay.
    g.atGate->take(), g.atMover->take();
    g.atMover->then = [&](const std::string& event) {
        // The gate is told first, so by now both sides have heard this stay and both are owed an
        // exit. Compare the enter case above, where the ball had heard nothing yet. The check on
        // the event name keeps the hook from acting on the exit.
        if (event == "triggerStay Gate") g.mover->getComponent<SphereCollider>()->setEnabled(false);
    };
    step();
    EXPECT_EQ(g.atGate->take(), (Events{"triggerStay Mover", "triggerExit Mover"}));
    EXPECT_EQ(g.atMover->take(), (Events{"triggerStay Gate", "triggerExit Gate"}));
    step();
    EXPECT_TRUE(g.atGate->take().empty());
    EXPECT_TRUE(g.atMover->take().empty());
}

TEST_F(ContactEventsTest, CollidersBodiesAndControllersComeFromTemplates) {
    // The template below refers to the components by type name, so the types are registered before
    // it is parsed.
    registerPhysicsTypes();
    auto parsed = ObjectTemplate::parse(R"({"name": "Arena", "children": [
        {"name": "Trap", "layer": 5, "transform": {"position": [2, 1, 0]}, "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 2, 2], "center": [0, 0.5, 0]}},
            {"type": "Rigidbody", "fields": {"isKinematic": true, "mass": 3, "useGravity": false}}]},
        {"name": "Unit", "transform": {"position": [0, 1, 0]}, "components": [
            {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.5, "stepOffset": 0.2}},
            {"type": "CapsuleCollider", "fields": {"direction": 2, "radius": 0.1, "height": 1}}]}]})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    GameObject* arena = parsed.value->instantiate(engine_.scene());
    auto* trapBox = arena->transform()->find("Trap")->gameObject()->getComponent<BoxCollider>();
    auto* controller = arena->transform()->find("Unit")->gameObject()->getComponent<CharacterController>();
    // Stops the test here if either lookup failed, since both pointers are used right below.
    ASSERT_TRUE(trapBox && controller);
    EXPECT_TRUE(trapBox->isTrigger());
    EXPECT_EQ(trapBox->size(), (Vector3{1, 2, 2}));
    EXPECT_TRUE(trapBox->attachedRigidbody()->isKinematic());
    EXPECT_FLOAT_EQ(trapBox->attachedRigidbody()->mass(), 3);
    EXPECT_FLOAT_EQ(controller->radius(), 0.3f);
    EXPECT_EQ(arena->transform()->find("Unit")->gameObject()->getComponent<CapsuleCollider>()->direction(), 2);
    auto* atTrap = trapBox->gameObject()->addComponent<Recorder>();
    // The trap spans x from 1.5 to 2.5. Ten moves take the unit to 2, well inside it, and a step
    // after each lets the trap notice.
    for (int i = 0; i < 10; ++i) {
        controller->move({0.2f, 0, 0});
        step();
    }
    ASSERT_FALSE(atTrap->events.empty());
    EXPECT_EQ(atTrap->events.front(), "triggerEnter Unit");
}

TEST_F(ContactEventsTest, ATriggerThatTurnsSolidEndsOneKindOfContactAndBeginsTheOther) {
    GameObject* ground = object(engine_, "Ground", {0, -0.5f, 0});
    BoxCollider* floor = box(ground, {10, 1, 10}, true);
    // The ball's lowest point is at -0.05, just inside the ground's top at 0. With gravity off it
    // stays there, so only the trigger flag changes between the steps.
    GameObject* ball = object(engine_, "Ball", {0, 0.45f, 0});
    sphere(ball, 0.5f);
    body(ball, false)->setUseGravity(false);
    auto* atBall = ball->addComponent<Recorder>();
    step();
    EXPECT_EQ(atBall->take(), Events{"triggerEnter Ground"});
    floor->setIsTrigger(false);
    step();
    // Both come in one step, and the old kind of contact ends before the new one begins.
    EXPECT_EQ(atBall->take(), (Events{"triggerExit Ground", "collisionEnter Ground"}));
    step();
    EXPECT_EQ(atBall->take(), Events{"collisionStay Ground"});
}

// Fails in its enter callback, to show what an exception does to the components that come after
// it. Its message, "boom", is what the log is searched for.
class Thrower : public Component {
    QM_COMPONENT(Thrower)
public:
    void onTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }

protected:
    unsigned frameHooks() const override { return 0; }
};

TEST_F(ContactEventsTest, ACallbackThatThrowsIsLoggedAndTheNextComponentStillHears) {
    Gate g = makeGate(engine_);
    g.gate->addComponent<Thrower>();
    // Added after the Thrower, so it hears the enter only if the exception is caught for that one
    // component and not around the whole object.
    auto* late = g.gate->addComponent<Recorder>();
    g.mover->transform()->setPosition({0, 0, 0});
    step();
    EXPECT_TRUE(log_.contains(LogLevel::Error, "exception in Thrower.onTriggerEnter of 'Gate': boom"));
    EXPECT_EQ(late->take(), Events{"triggerEnter Mover"});
    step();
    // A stay, not another enter: the exception did not make the step forget the pair.
    EXPECT_EQ(late->take(), Events{"triggerStay Mover"});
}

TEST_F(ContactEventsTest, StaticCollidersAndKinematicBodiesMakeNoPairsWithSolidStatics) {
    GameObject* a = object(engine_, "A", {0, 0, 0});
    box(a, {1, 1, 1});
    auto* atA = a->addComponent<Recorder>();
    GameObject* b = object(engine_, "B", {0.5f, 0, 0});
    box(b, {1, 1, 1});
    GameObject* c = object(engine_, "C", {-0.5f, 0, 0});
    box(c, {1, 1, 1});
    body(c, true);
    // Spans x from -1 to 0 and y from 0.4 to 1.6, so it reaches 0.1 into the tops of both A and C.
    // That it hears only C comes from the kind of object, not from a lack of overlap.
    GameObject* t = object(engine_, "T", {-0.5f, 1, 0});
    box(t, {1, 1.2f, 1}, true);
    auto* atT = t->addComponent<Recorder>();
    step();
    EXPECT_TRUE(atA->take().empty()) << "two statics, or a static and a kinematic body, do not touch";
    EXPECT_EQ(atT->take(), Events{"triggerEnter C"}) << "a trigger hears the kinematic body, not the static box";
}

}  // namespace
}  // namespace engine
