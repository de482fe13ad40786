/*
 * Checks which lifecycle hooks components receive, in which order, and what happens when objects
 * are switched, extended or destroyed while hooks run. Recorder components write each hook to a
 * journal; a test arranges objects, usually clears the set-up entries, runs a frame and compares
 * the journal with the expected sequence. Most tests use QuietEngine, whose huge fixed step keeps
 * fixedUpdate entries out of short frames. Journals and log captures are declared before the
 * engine so that they outlive the components and hooks writing to them.
 */
#include "Recorder.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <stdexcept>

using engine::Engine;
using engine::GameObject;
using scenetest::Journal;
using scenetest::QuietEngine;
using scenetest::Recorder;
using ::testing::ElementsAre;

namespace {

// A frame short enough for no fixed step (the fixed step is 0.02 s).
constexpr float kShortFrame = 0.01f;

TEST(ComponentHooks, ActivationOfParentDeliversAwakeAndEnableParentFirstThenFrameHooksInOrder) {
    Journal j;
    QuietEngine engine;
    GameObject* parent = GameObject::create(engine.scene(), "P");
    // Switched off before any component is added, because adding one to an active object awakens
    // it at once.
    parent->setActive(false);
    GameObject* child = GameObject::create(engine.scene(), "C");
    child->transform()->setParent(parent->transform());
    GameObject* hidden = GameObject::create(engine.scene(), "H");
    // Off by its own flag, so activating the parent later must not reach it.
    hidden->setActive(false);
    hidden->transform()->setParent(child->transform());
    parent->addComponent<Recorder>(&j);
    child->addComponent<Recorder>(&j);
    hidden->addComponent<Recorder>(&j);
    EXPECT_TRUE(j.empty()) << "nothing is awoken below an inactive object";

    parent->setActive(true);
    // Each object gets both awake and onEnable before the walk moves on to its child.
    EXPECT_THAT(j, ElementsAre("P.awake", "P.onEnable", "C.awake", "C.onEnable"));
    EXPECT_TRUE(child->activeInHierarchy());
    EXPECT_FALSE(hidden->activeInHierarchy());

    j.clear();
    engine.runFrame(kShortFrame);
    // Frame hooks go phase by phase: both starts, then both updates, then both lateUpdates, with
    // the parent first in each.
    EXPECT_THAT(j, ElementsAre("P.start", "C.start", "P.update", "C.update", "P.lateUpdate", "C.lateUpdate"));

    j.clear();
    parent->setActive(false);
    parent->setActive(true);
    EXPECT_THAT(j, ElementsAre("P.onDisable", "C.onDisable", "P.onEnable", "C.onEnable"))
        << "awake and start happen once";

    j.clear();
    engine.scene().destroyImmediate(parent);
    // Both components are disabled before either gets onDestroy, so no onDestroy runs while the
    // other component is still enabled.
    EXPECT_THAT(j, ElementsAre("P.onDisable", "C.onDisable", "P.onDestroy", "C.onDestroy"))
        << "the never-awoken hidden object gets no onDestroy";
    // The hidden grandchild is gone too, although it wrote nothing to the journal.
    EXPECT_EQ(engine.scene().objectCount(), 0u);
}

TEST(ComponentHooks, FixedUpdateRunsPerStepAfterStart) {
    Journal j;
    // A plain Engine, since QuietEngine would take no fixed steps in this frame.
    Engine engine;
    GameObject::create(engine.scene(), "A")->addComponent<Recorder>(&j);
    j.clear();
    // 0.045 s holds two steps and leaves 0.005 s, too little for a third.
    engine.runFrame(0.045f);  // two fixed steps of 0.02 s
    EXPECT_THAT(j, ElementsAre("A.start", "A.fixedUpdate", "A.fixedUpdate", "A.update", "A.lateUpdate"));
}

TEST(ComponentHooks, ComponentAddedDuringUpdateIsAwokenAtOnceAndStartsNextFrame) {
    Journal j;
    QuietEngine engine;
    GameObject* object = GameObject::create(engine.scene(), "A");
    auto* first = object->addComponent<Recorder>(&j, "first");
    bool added = false;
    first->onUpdate = [&] {
        // exchange() returns the old flag and sets it, so the component is added in the first
        // update only.
        if (!std::exchange(added, true)) object->addComponent<Recorder>(&j, "late");
    };
    engine.runFrame(kShortFrame);
    // The new component has no lateUpdate in this frame because it has not started yet; its start
    // comes at the head of the next frame, before the updates.
    EXPECT_THAT(j, ElementsAre("first.awake", "first.onEnable", "first.start", "first.update", "late.awake",
                               "late.onEnable", "first.lateUpdate"));
    j.clear();
    engine.runFrame(kShortFrame);
    EXPECT_THAT(j, ElementsAre("late.start", "first.update", "late.update", "first.lateUpdate", "late.lateUpdate"));
}

TEST(ComponentHooks, DisabledComponentIsAwokenButGetsNoFrameHooksUntilEnabled) {
    Journal j;
    QuietEngine engine;
    GameObject* object = GameObject::create(engine.scene(), "A");
    object->setActive(false);
    auto* rec = object->addComponent<Recorder>(&j);
    // The object is inactive here, so the component is already disabled when activation awakens
    // it. That gives awake without onEnable.
    rec->setEnabled(false);
    object->setActive(true);
    engine.runFrame(kShortFrame);
    EXPECT_THAT(j, ElementsAre("A.awake"));
    EXPECT_FALSE(rec->isActiveAndEnabled());

    j.clear();
    // Enabling delivers onEnable at once, while start waits for the frame; awake is not repeated.
    rec->setEnabled(true);
    engine.runFrame(kShortFrame);
    EXPECT_THAT(j, ElementsAre("A.onEnable", "A.start", "A.update", "A.lateUpdate"));
    object->transform()->setEnabled(false);
    EXPECT_TRUE(object->transform()->enabled()) << "a Transform cannot be switched off";
}

TEST(ComponentHooks, DestroyDuringTheWalk) {
    struct Case {
        const char* name;
        bool immediate;
        std::vector<std::string> firstFrame;
    };
    const Case cases[] = {
        // Deferred: the victim still works for the rest of the frame and goes at its end.
        {"deferred", false,
         {"killer.update", "victim.update", "killer.lateUpdate", "victim.lateUpdate", "victim.onDisable",
          "victim.onDestroy"}},
        // Immediate: gone at once, skipped by the rest of the walk.
        {"immediate", true, {"killer.update", "victim.onDisable", "victim.onDestroy", "killer.lateUpdate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j;
        QuietEngine engine;
        GameObject* object = GameObject::create(engine.scene(), "A");
        // The killer is added first, so its update runs before the victim's. In the immediate case
        // the victim is therefore destroyed before its own update is reached.
        auto* killer = object->addComponent<Recorder>(&j, "killer");
        auto* victim = object->addComponent<Recorder>(&j, "victim");
        // Turns false once the component is destroyed, which lets the checks ask about the victim
        // without touching the raw pointer.
        engine::ObjectRef<Recorder> ref(victim);
        engine.runFrame(kShortFrame);
        j.clear();
        // Set after a first complete frame, so both components have started and the journal holds
        // only the frame in which the destroy happens.
        killer->onUpdate = [&] {
            // In the last frame the victim no longer exists, and the raw pointer must not be used
            // again.
            if (!ref) return;
            if (c.immediate)
                engine.scene().destroyImmediate(victim);
            else
                engine.scene().destroy(victim);
            EXPECT_EQ(static_cast<bool>(ref), !c.immediate) << "a deferred destroy takes effect at the end of the frame";
        };
        engine.runFrame(kShortFrame);
        EXPECT_EQ(j, c.firstFrame);
        EXPECT_FALSE(ref);
        EXPECT_EQ(object->getComponent<Recorder>(), killer);
        j.clear();
        engine.runFrame(kShortFrame);
        EXPECT_THAT(j, ElementsAre("killer.update", "killer.lateUpdate"));
    }
}

// Throws from awake and from update, with different texts so that the log shows which hook failed.
class Thrower : public engine::Component {
    QM_COMPONENT(Thrower)
protected:
    void update() override { throw std::runtime_error("boom"); }
    void awake() override { throw std::runtime_error("early boom"); }
};

TEST(ComponentHooks, ThrowingHookIsLoggedWithTypeAndObjectAndTheFrameGoesOn) {
    engine::LogCapture log;
    Journal j;
    QuietEngine engine;
    GameObject* object = GameObject::create(engine.scene(), "Crate");
    object->addComponent<Thrower>();
    // Added after the thrower on the same object, to show that an exception does not keep hooks
    // from the components behind it.
    object->addComponent<Recorder>(&j);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "exception in Thrower.awake of 'Crate': early boom"));
    engine.runFrame(kShortFrame);
    engine.runFrame(kShortFrame);
    // The exception in awake does not disable the component: update is still called, and logged,
    // in both frames.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "exception in Thrower.update of 'Crate': boom"), 2u);
    EXPECT_EQ(std::count(j.begin(), j.end(), "Crate.update"), 2);
}

TEST(ComponentHooks, ComponentsAttachOnceAndOnlyToLiveObjects) {
    engine::LogCapture log;
    Journal j;
    QuietEngine engine;
    GameObject* a = GameObject::create(engine.scene(), "A");
    GameObject* b = GameObject::create(engine.scene(), "B");
    auto shared = std::make_shared<Recorder>(&j);
    EXPECT_NE(a->attach(shared), nullptr);
    // A component belongs to one object. The refusal returns null and leaves the first owner
    // unchanged, as the gameObject() check below confirms.
    EXPECT_EQ(b->attach(shared), nullptr);
    // The object already has a transform from create(), so a second one is refused.
    EXPECT_EQ(b->attach(std::make_shared<engine::Transform>()), nullptr);
    engine.scene().destroyImmediate(b);
    EXPECT_EQ(b->attach(std::make_shared<Recorder>(&j)), nullptr);
    // One log line for each of the three refused calls; the successful attach logs nothing.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(shared->gameObject(), a);
    EXPECT_EQ(shared->transform(), a->transform());
    EXPECT_NE(a->instanceId(), b->instanceId());
}

}  // namespace
