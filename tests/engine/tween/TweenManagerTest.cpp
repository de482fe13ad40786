// The manager: callbacks and setters that kill and start tweens, destroyed targets, the frame's
// tween stage, and an update that allocates nothing at steady state.
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::tween {
namespace {

using Hook = Tween& (Tween::*)(TweenCallback);

struct HookCase {
    const char* name;
    Hook hook;
};
const HookCase kHooks[] = {
    {"start", &Tween::onStart},   {"play", &Tween::onPlay},         {"update", &Tween::onUpdate},
    {"step", &Tween::onStepComplete}, {"complete", &Tween::onComplete}, {"kill", &Tween::onKill},
};

// What a callback does to the tweens around it.
enum class Act { KillSelf, KillSelfCompleting, KillOther, KillAll, CompleteSelf, StartNew, StartAndKillMany };

// Every callback kind x every act: nothing crashes (the sanitizer build checks the memory), the
// tweens left go on, and a handle to a killed tween is inert.
TEST(TweenCallbacks, MayKillAndStartTweensFromEveryCallbackKind) {
    for (const HookCase& hook : kHooks) {
        for (Act act : {Act::KillSelf, Act::KillSelfCompleting, Act::KillOther, Act::KillAll, Act::CompleteSelf,
                        Act::StartNew, Act::StartAndKillMany}) {
            SCOPED_TRACE(::testing::Message() << hook.name << " act " << static_cast<int>(act));
            TweenManager tweens;
            float a = 0, b = 0, c = 0;
            auto floatOf = [&tweens](float& v, float end) {
                return tweens.to<float>([&v] { return v; }, [&v](const float& n) { v = n; }, end, 1.0f)
                    .setEase(Ease::Linear);
            };
            Tweener self = floatOf(a, 10);
            self.setLoops(2);
            Tweener other = floatOf(b, 10);
            Tweener started;
            int runs = 0;
            (self.*hook.hook)([&] {
                if (runs++ > 0) return;
                switch (act) {
                    case Act::KillSelf: self.kill(); break;
                    case Act::KillSelfCompleting: self.kill(true); break;
                    case Act::KillOther: other.kill(); break;
                    case Act::KillAll: tweens.killAll(); break;
                    case Act::CompleteSelf: self.complete(); break;
                    case Act::StartNew: started = floatOf(c, 5); break;
                    case Act::StartAndKillMany:
                        for (int i = 0; i < 50; ++i) floatOf(c, static_cast<float>(i)).kill();
                        started = floatOf(c, 5);
                        self.kill();
                        break;
                }
            });
            for (int frame = 0; frame < 6; ++frame) tweens.update(0.5f, 0.5f);
            if (hook.hook == &Tween::onKill) self.kill();  // the only way to reach that callback
            for (int frame = 0; frame < 6; ++frame) tweens.update(0.5f, 0.5f);
            EXPECT_GE(runs, 1);
            EXPECT_FALSE(self.isActive());
            self.kill(true);  // inert
            if (act != Act::KillOther && act != Act::KillAll) {
                EXPECT_EQ(b, 10);
            }
            if (act == Act::StartNew || act == Act::StartAndKillMany) {
                EXPECT_EQ(c, 5);
            }
            EXPECT_EQ(tweens.activeCount(), 0);
        }
    }
}

// Callbacks that start more tweens than the pool holds grow it while the update that runs them
// still works on the tweens of before, which go on undisturbed (the sanitizer build checks the
// memory).
TEST(TweenCallbacks, CallbacksMayGrowThePoolUnderTheRunningUpdate) {
    TweenManager tweens;
    std::vector<float> byLoop(1000), bySequence(1000);
    auto startAll = [&tweens](std::vector<float>& values) {
        for (float& v : values)
            tweens.to<float>([&v] { return v; }, [&v](const float& n) { v = n; }, 1, 1).setEase(Ease::Linear);
    };
    float a = 0, b = 0;
    Tweener looping = tweens.to<float>([&] { return a; }, [&](const float& v) { a = v; }, 10, 1);
    looping.setEase(Ease::Linear).setLoops(2, LoopType::Yoyo).onStepComplete([&] {
        if (looping.completedLoops() == 1) startAll(byLoop);
    });
    Sequence s = tweens.sequence();
    s.appendCallback([&] { startAll(bySequence); })
        .append(tweens.to<float>([&] { return b; }, [&](const float& v) { b = v; }, 4, 1).setEase(Ease::Linear));
    tweens.update(1, 1);  // the first loop's end and the sequence's callback start 2000 tweens
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(tweens.activeCount(), 2001);  // the sequence is complete
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(a, 5);
    for (const std::vector<float>* values : {&byLoop, &bySequence}) {
        EXPECT_EQ(values->front(), 0.5f);
        EXPECT_EQ(values->back(), 0.5f);
    }
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(bySequence.back(), 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

// A callback may put a tween made earlier into a new sequence while the update runs: the tween
// goes with the sequence from then on, the tweens made after it still advance in that update,
// and the sequence first advances in the next one.
TEST(TweenCallbacks, ACallbackMayPutAnEarlierTweenIntoASequence) {
    TweenManager tweens;
    float a = 0, b = 0, c = 0;
    auto floatOf = [&tweens](float& v) {
        return tweens.to<float>([&v] { return v; }, [&v](const float& n) { v = n; }, 1, 1).setEase(Ease::Linear);
    };
    Tweener first = floatOf(a);
    Tweener later = floatOf(b);
    later.pause();
    Tweener after = floatOf(c);
    Sequence s;
    first.onStart([&] { s = tweens.sequence().append(later); });
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0.5f);
    EXPECT_EQ(tweens.activeCount(), 3);  // first, after and the sequence
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(b, 0.5f);
    EXPECT_EQ(c, 1);
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(s.isActive());
}

TEST(TweenCallbacks, ASequenceCallbackMayKillItsSequence) {
    TweenManager tweens;
    float a = 0;
    Sequence s = tweens.sequence();
    s.appendCallback([&] { s.kill(); })
        .append(tweens.to<float>([&] { return a; }, [&](const float& v) { a = v; }, 1, 1));
    tweens.update(0.5f, 0.5f);
    tweens.update(0.5f, 0.5f);
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(a, 0);
}

// A float's setter runs from where the manager keeps it beside the float's ends, which a setter
// may grow (starting tweens) or give back (killing its own tween) while it runs; the slot it
// leaves lets go of the setter and serves later tweens of any type with their own.
TEST(TweenSetters, AFloatSetterMayKillItsOwnTweenAndStartOthers) {
    TweenManager tweens;
    auto held = std::make_shared<float>(7);
    std::vector<float> started(300);  // more than the manager makes room for at a time
    float a = 0;
    int sets = 0;
    Tweener self;
    self = tweens.to<float>([&] { return a; },
                            [&, held](const float& v) {
                                self.kill();
                                for (float& s : started)
                                    tweens.to<float>([&s] { return s; }, [&s](const float& n) { s = n; }, 1, 1)
                                        .setEase(Ease::Linear);
                                a = v + *held;  // what the running setter holds is still there
                                ++sets;
                            },
                            1, 1);
    self.setEase(Ease::Linear);
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(a, 7.5f);
    EXPECT_FALSE(self.isActive());
    EXPECT_EQ(held.use_count(), 1);
    const size_t pooled = tweens.pooledRecords();

    Vector2 v;
    Tweener vector = tweens.to<Vector2>([&] { return v; }, [&](const Vector2& n) { v = n; }, Vector2{2, 4}, 1);
    vector.setEase(Ease::Linear);
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(started.back(), 0.5f);
    vector.kill();
    float b = 1;
    tweens.to<float>([&] { return b; }, [&](const float& n) { b = n; }, 3, 1).setEase(Ease::Linear);
    tweens.update(0.5f, 0.5f);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(a, 7.5f);
    EXPECT_EQ(started.back(), 1);
    EXPECT_EQ(tweens.pooledRecords(), pooled);
}

TEST(TweenTargets, ATweenWhoseTargetIsDestroyedIsKilledQuietly) {
    Engine engine;
    TweenManager tweens(engine);
    GameObject* go = GameObject::create(engine.scene(), "Box");
    Transform* transform = go->transform();
    int kills = 0, sets = 0;
    Tweener t = tweens.to<Vector3>([transform] { return transform->localPosition(); },
                                   [transform, &sets](const Vector3& p) {
                                       ++sets;
                                       transform->setLocalPosition(p);
                                   },
                                   Vector3{10, 0, 0}, 1.0f);
    t.setTarget(transform).onKill([&] { ++kills; });
    Tweener keeps = tweens.timer(5);
    keeps.setTarget(GameObject::create(engine.scene(), "Other"));
    engine.runFrame(0.1f);
    EXPECT_EQ(sets, 1);
    engine.scene().destroyImmediate(go);
    engine.runFrame(0.1f);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(kills, 0);
    EXPECT_TRUE(keeps.isActive());
    EXPECT_EQ(tweens.kill(keeps.target()), 1);
}

TEST(TweenStage, TheManagerAdvancesInTheFramesTweenStageOnScaledOrUnscaledTime) {
    Engine engine;
    engine.time().setFixedFrameDelta(0.25f);
    TweenManager tweens(engine);
    EXPECT_EQ(TweenManager::current(), &tweens);
    float scaled = 0, unscaled = 0;
    tweens.to<float>([&] { return scaled; }, [&](const float& v) { scaled = v; }, 1, 1).setEase(Ease::Linear);
    tweens.to<float>([&] { return unscaled; }, [&](const float& v) { unscaled = v; }, 1, 1)
        .setEase(Ease::Linear)
        .setUnscaledTime(true);
    engine.runFrame(0);
    EXPECT_EQ(scaled, 0.25f);
    engine.time().setTimeScale(0);
    engine.runFrame(0);
    engine.runFrame(0);
    EXPECT_EQ(scaled, 0.25f);
    EXPECT_EQ(unscaled, 0.75f);
}

TEST(TweenStage, AnUpdateAllocatesNothingAtSteadyState) {
    TweenManager tweens;
    std::vector<float> values(1000);
    int updates = 0;
    for (float& v : values) {
        Tweener t = tweens.to<float>([&v] { return v; }, [&v](const float& n) { v = n; }, 1, 100);
        t.setLoops(-1, LoopType::Yoyo).onUpdate([&updates] { ++updates; });
    }
    Sequence s = tweens.sequence();
    s.append(tweens.timer(1)).appendCallback([] {}).setLoops(-1);
    for (int i = 0; i < 3; ++i) tweens.update(0.01f, 0.01f);
    allocationcounter::start();
    for (int i = 0; i < 100; ++i) tweens.update(0.016f, 0.016f);
    EXPECT_EQ(allocationcounter::stop(), 0u);
    EXPECT_EQ(updates, 103 * 1000);
}

}  // namespace
}  // namespace engine::tween
