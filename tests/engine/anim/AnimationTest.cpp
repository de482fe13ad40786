// Legacy animation: play modes, cross-fades and blends by weight over time, layers taking their
// weight first, additive states, queued plays in both queue modes, wrap modes of states, events,
// and unknown clip names logged once.
#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Clips that hold x at one constant value are played on an object through the legacy component, so
// the object's x tells which states contribute and with what weight. Tests change states by name,
// start them with play, crossFade, blend or playQueued, and then step time by hand with
// advanceAnimation. The position is written by that step, so x is read after it, while enabled
// flags can change as soon as a play call returns. One test runs whole engine frames instead, to
// cover the path through activation and the frame loop.
std::shared_ptr<AnimationClip> holdX(const char* name, float x, float length = 1) {
    auto clip = std::make_shared<AnimationClip>(name);
    clip->addCurve("", AnimatedProperty::PositionX, AnimationCurve::constant(x));
    clip->setLength(length);
    return clip;
}

// The held values 4, 8 and 2 differ, so a mix can be recognised from x alone. wave is half as long
// as the others, which lets it end first.
struct Actor {
    Engine engine;
    GameObject* object = GameObject::create(engine.scene(), "Actor");
    // The component needs the object and the object needs the engine's scene, so the order of
    // these members matters.
    Animation* animation = object->addComponent<Animation>();
    Actor() {
        animation->addClip(holdX("walk", 4));
        animation->addClip(holdX("wave", 8, 0.5f));
        animation->addClip(holdX("nod", 2));
    }
    float x() const { return object->transform()->localPosition().x; }
};

TEST(Animation, PlaysByNameAndStopsTheOthersOfItsLayer) {
    Actor a;
    // States share a layer by default, and a plain play stops the others of that layer. Moving
    // wave to layer 1 first is what lets walk play on below it.
    a.animation->state("wave")->layer = 1;
    EXPECT_TRUE(a.animation->play("walk"));
    EXPECT_TRUE(a.animation->play("wave"));
    EXPECT_TRUE(a.animation->isPlaying("walk")) << "another layer";
    a.animation->advanceAnimation(0.1f);
    EXPECT_FLOAT_EQ(a.x(), 8) << "the higher layer takes all the weight";
    a.animation->play("nod", PlayMode::StopAll);
    EXPECT_FALSE(a.animation->isPlaying("walk"));
    EXPECT_FALSE(a.animation->isPlaying("wave"));
    a.animation->advanceAnimation(0.25f);
    EXPECT_FLOAT_EQ(a.animation->state("nod")->time, 0.25f);
    // nod is 1 s long, so its time in seconds and its share of the length are the same number.
    EXPECT_FLOAT_EQ(a.animation->state("nod")->normalizedTime(), 0.25f);
    a.animation->stop();
    EXPECT_FALSE(a.animation->isPlaying());
}

TEST(Animation, CrossFadesAndBlendsWeightsOverTheFade) {
    Actor a;
    a.animation->play("walk");
    // The fade moves both weights in step: after 0.1 of 0.4 s nod is at 0.25 and walk at 0.75, so
    // x is 3 + 0.5 = 3.5.
    a.animation->crossFade("nod", 0.4f);
    a.animation->advanceAnimation(0.1f);
    EXPECT_FLOAT_EQ(a.animation->state("walk")->weight, 0.75f);
    EXPECT_FLOAT_EQ(a.animation->state("nod")->weight, 0.25f);
    EXPECT_FLOAT_EQ(a.x(), 4 * 0.75f + 2 * 0.25f);
    a.animation->advanceAnimation(0.3f);
    EXPECT_FALSE(a.animation->isPlaying("walk")) << "faded out and stopped";
    EXPECT_FLOAT_EQ(a.x(), 2);

    // A blend to half weight leaves the rest of the weight to the pose at rest (x 0 here).
    a.animation->stop();
    // The blend starts from weight 0 after the stop, so half of the 0.2 s gives 0.25. The next
    // step overshoots the fade and the weight stays at its target: x is 4 * 0.5 + 0 * 0.5 = 2.
    a.animation->blend("walk", 0.5f, 0.2f);
    a.animation->advanceAnimation(0.1f);
    EXPECT_FLOAT_EQ(a.animation->state("walk")->weight, 0.25f);
    a.animation->advanceAnimation(0.2f);
    EXPECT_FLOAT_EQ(a.animation->state("walk")->weight, 0.5f);
    EXPECT_FLOAT_EQ(a.x(), 2);
}

TEST(Animation, AddsAdditiveStatesOnTop) {
    Actor a;
    a.animation->play("walk");
    AnimationState* nod = a.animation->state("nod");
    nod->blendMode = AnimationBlendMode::Additive;
    nod->layer = 2;
    // A fade time of 0 gives the target weight at once. An additive state takes no weight from
    // walk: nod's offset from rest, 2, is halved and added to walk's full 4.
    a.animation->blend("nod", 0.5f, 0);
    a.animation->advanceAnimation(0.1f);
    EXPECT_FLOAT_EQ(a.x(), 4 + 1);
}

TEST(Animation, QueuesPlaysUntilTheOthersCompleteOrPlaysThemNow) {
    Actor a;
    a.animation->play("wave");  // 0.5 s, once
    // Queueing makes a separate state with its own name, so the state "walk" keeps its settings
    // and can be played on its own.
    AnimationState* queued = a.animation->playQueued("walk");
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->name(), "walk - Queued Clone");
    EXPECT_FALSE(queued->enabled);
    a.animation->advanceAnimation(0.3f);
    EXPECT_FALSE(queued->enabled);
    EXPECT_FLOAT_EQ(a.x(), 8);
    // wave is now at 0.6 s of its 0.5 s, so it is complete and the queued state is enabled in this
    // same step; its pose shows from the next one.
    a.animation->advanceAnimation(0.3f);  // wave ends, showing its last frame
    EXPECT_FALSE(a.animation->isPlaying("wave"));
    EXPECT_TRUE(queued->enabled);
    a.animation->advanceAnimation(0.1f);
    EXPECT_FLOAT_EQ(a.x(), 4);

    // This mode skips the wait: the new state is enabled before time moves, and the queued walk on
    // the same layer is stopped.
    AnimationState* now = a.animation->playQueued("nod", QueueMode::PlayNow);
    EXPECT_TRUE(now->enabled);
    EXPECT_FALSE(a.animation->isPlaying("walk - Queued Clone")) << "its turn is over";
    a.animation->advanceAnimation(0.1f);
    EXPECT_FLOAT_EQ(a.x(), 2);
}

TEST(Animation, StatesKeepTheirOwnWrapModes) {
    Actor a;
    a.animation->state("wave")->wrapMode = AnimationWrapMode::Loop;
    a.animation->state("nod")->wrapMode = AnimationWrapMode::ClampForever;
    a.animation->play("wave", PlayMode::StopSameLayer);
    // nod must leave layer 0 before it is played, or playing it would stop wave.
    a.animation->state("nod")->layer = 1;
    a.animation->play("nod");
    // Far beyond both lengths, 0.5 s and 1 s, so only the wrap modes set on the states can keep
    // them playing.
    a.animation->advanceAnimation(5);
    EXPECT_TRUE(a.animation->isPlaying("wave"));
    EXPECT_TRUE(a.animation->isPlaying("nod")) << "clamped forever, it plays on";
    // The new mode counts from the next step: wave's time is already past its length, so it ends
    // there.
    a.animation->state("wave")->wrapMode = AnimationWrapMode::Once;
    a.animation->advanceAnimation(0.1f);
    EXPECT_FALSE(a.animation->isPlaying("wave"));
}

TEST(Animation, FiresEventsAndPlaysItsDefaultClipWhenEnabled) {
    Engine engine;
    GameObject* object = GameObject::create(engine.scene(), "Door");
    // The object is inactive while it is put together, so that activation, and not the adding of
    // the clip, starts the default clip.
    object->setActive(false);
    auto* listener = object->addComponent<animtest::Listener>();
    auto* animation = object->addComponent<Animation>();
    auto open = holdX("open", 1);
    open->wrapMode = AnimationWrapMode::Loop;
    open->addEvent({0.5f, "Creak", "low"});
    animation->addClip(open);
    object->setActive(true);
    EXPECT_TRUE(animation->isPlaying("open"));
    for (int i = 0; i < 5; ++i) engine.runFrame(0.5f);
    // 2.5 s of a 1 s loop played through the frame's animation stage; the frame time is capped at 1/3 s.
    float played = animation->state("open")->time;
    // Step falls at 0.5, 1.5 and so on, so the passes that reached it are counted from the time
    // played. Five frames of 1/3 s give about 1.67 s: floor(1.17) + 1 = 2. Taking the real time
    // from the state keeps the test independent of the exact frame times.
    int passes = static_cast<int>(std::floor(played - 0.5f)) + 1;
    EXPECT_EQ(listener->heard.size(), static_cast<size_t>(passes));
    EXPECT_EQ(listener->heard.front(), "Creak:low");
}

TEST(Animation, LogsUnknownClipsOnce) {
    Actor a;
    LogCapture log;
    // Six failed calls by two different methods must give one warning, so the record of names
    // already logged is shared by play and crossFade.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(a.animation->play("jump"));
        a.animation->crossFade("jump");
    }
    EXPECT_EQ(log.count(LogLevel::Warning, "Animation on Actor: no clip \"jump\""), 1u);
    EXPECT_FALSE(a.animation->isPlaying());
}

}  // namespace
}  // namespace engine
