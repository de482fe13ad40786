// Clips: sampled poses at key and mid times in every wrap mode, rotations from Euler angles and
// from quaternion components, float fields, events once per pass, and the JSON format's refusals.
#include "AnimTestSupport.h"
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/AnimationClip.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using animtest::Fader;
using animtest::Listener;

// Clips are built in code or from JSON, bound to a small hierarchy of Hero, Arm and Hand, sampled
// at one time and written to the transforms, where the tests read the result. A pose goes through
// bind, makePose, sample and apply in that order, since the binding must know its targets before
// it can size and fill a pose. Events take a separate path: fireClipEvents is given a span of
// playing time and calls the listener on the root. Most expected values follow from straight
// ramps, so they can be worked out by hand.
struct Rig {
    // The engine stays the first member: members are initialised in declaration order, and the
    // objects below are created in its scene.
    Engine engine;
    GameObject* root = GameObject::create(engine.scene(), "Hero");
    GameObject* arm = GameObject::create(engine.scene(), "Arm");
    GameObject* hand = GameObject::create(engine.scene(), "Hand");
    Rig() {
        // The object names and this nesting make up the curve path "Arm/Hand"; the root itself has
        // the empty path.
        arm->transform()->setParent(root->transform(), false);
        hand->transform()->setParent(arm->transform(), false);
    }
    // Samples `clip` at playing time `t` and writes the pose.
    void pose(const AnimationClip& clip, float t) {
        AnimationBinding binding;
        binding.bind(*root, {&clip});
        Pose p = binding.makePose();
        // Playing time is wrapped into the clip's own time first, so the wrap mode acts here and
        // sampling sees only clip time. The 0 picks the one clip that was bound.
        binding.sample(0, clip.wrapTime(t), p);
        binding.apply(p);
    }
};

// Linear 0 -> 2 over one second on Arm/Hand's x.
std::shared_ptr<AnimationClip> rampClip(AnimationWrapMode mode) {
    // With a slope of 2 per second over a length of 1, x is twice the wrapped time, which makes
    // wrapping visible in the position.
    auto clip = std::make_shared<AnimationClip>("ramp");
    clip->addCurve("Arm/Hand", AnimatedProperty::PositionX, AnimationCurve::linear(0, 0, 1, 2));
    clip->wrapMode = mode;
    return clip;
}

TEST(AnimationClip, SamplesKeyAndMidTimesInEveryWrapMode) {
    struct Case {
        AnimationWrapMode mode;
        float time, x;
    };
    // Past the end the modes part. Loop at 1.25 wraps to 0.25, giving x 0.5. PingPong at 1.25 runs
    // backwards to 0.75, giving 1.5, and at 2.25 is forwards again at 0.25, giving 0.5. Once and
    // ClampForever hold the last value, 2.
    const Case cases[] = {
        {AnimationWrapMode::Once, 0, 0},           {AnimationWrapMode::Once, 0.5f, 1},
        {AnimationWrapMode::Once, 1, 2},           {AnimationWrapMode::Once, 1.75f, 2},
        {AnimationWrapMode::ClampForever, 3, 2},   {AnimationWrapMode::ClampForever, 0.25f, 0.5f},
        {AnimationWrapMode::Loop, 0.5f, 1},        {AnimationWrapMode::Loop, 1.25f, 0.5f},
        {AnimationWrapMode::Loop, 2.5f, 1},        {AnimationWrapMode::PingPong, 0.5f, 1},
        {AnimationWrapMode::PingPong, 1.25f, 1.5f}, {AnimationWrapMode::PingPong, 2.25f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " t " << c.time);
        // A fresh rig for each case, so that a pose left by the case before cannot pass for this
        // one's result.
        Rig rig;
        rig.pose(*rampClip(c.mode), c.time);
        EXPECT_NEAR(rig.hand->transform()->localPosition().x, c.x, 1e-4f);
    }
}

TEST(AnimationClip, LeavesUnanimatedChannelsAndTargetsAlone) {
    Rig rig;
    rig.hand->transform()->setLocalPosition({5, 6, 7});
    rig.arm->transform()->setLocalScale({3, 3, 3});
    rig.pose(*rampClip(AnimationWrapMode::Once), 0.5f);
    // Only x has a curve, so it becomes 1, halfway up the ramp, while y and z keep the values they
    // had before the pose was applied.
    EXPECT_EQ(rig.hand->transform()->localPosition(), (Vector3{1, 6, 7}));
    EXPECT_EQ(rig.arm->transform()->localScale(), (Vector3{3, 3, 3}));
}

TEST(AnimationClip, RotatesFromEulerAnglesAndFromQuaternionComponents) {
    Rig rig;
    auto euler = std::make_shared<AnimationClip>("turn");
    euler->addCurve("Arm", AnimatedProperty::EulerY, AnimationCurve::linear(0, 0, 1, 90));
    rig.pose(*euler, 0.5f);
    Quaternion expected = Quaternion::euler({0, 45, 0});
    // The dot product of two unit quaternions is 1 when they are the same rotation, so one number
    // compares all four components.
    EXPECT_NEAR(Quaternion::dot(rig.arm->transform()->localRotation(), expected), 1, 1e-5f);

    // Quaternion components are normalised: halfway between identity and 90 degrees about Z.
    auto quat = std::make_shared<AnimationClip>("roll");
    Quaternion end = Quaternion::euler({0, 0, 90});
    quat->addCurve("", AnimatedProperty::RotationZ, AnimationCurve::linear(0, 0, 1, end.z));
    // At half time z is about 0.354 and w about 0.854, a length of about 0.924. Dividing by it
    // gives 0.383 and 0.924, the sine and cosine of 22.5 degrees, which is a turn of 45 degrees.
    // Without normalising, the dot product would fall short of 1.
    quat->addCurve("", AnimatedProperty::RotationW, AnimationCurve::linear(0, 1, 1, end.w));
    rig.pose(*quat, 0.5f);
    EXPECT_NEAR(Quaternion::dot(rig.root->transform()->localRotation(), Quaternion::euler({0, 0, 45})), 1, 1e-5f);
}

TEST(AnimationClip, DrivesFloatFieldsAndLogsTargetsItCannotFind) {
    // Curves name the component and its field as text, so the type must be registered before the
    // clip is bound.
    Fader::registerType();
    Rig rig;
    Fader* fader = rig.hand->addComponent<Fader>();
    auto clip = std::make_shared<AnimationClip>("fade");
    clip->addFieldCurve("Arm/Hand", "Fader", "alpha", AnimationCurve::linear(0, 1, 2, 0));
    // Two targets that cannot be resolved, for different reasons: there is no object "Leg", and
    // Arm exists but has no Fader. Neither may keep the good curve from driving alpha to 0.5,
    // halfway from 1 to 0 over 2 s.
    clip->addCurve("Leg", AnimatedProperty::PositionX, AnimationCurve::constant(1));
    clip->addFieldCurve("Arm", "Fader", "alpha", AnimationCurve::constant(0));
    LogCapture log;
    rig.pose(*clip, 1);
    EXPECT_FLOAT_EQ(fader->alpha, 0.5f);
    EXPECT_EQ(clip->length(), 2);
    EXPECT_TRUE(log.containsSubstring("animation clip fade: no object at \"Leg\" below Hero"));
    EXPECT_TRUE(log.containsSubstring("animation clip fade: no float field Fader.alpha at \"Arm\" below Hero"));
}

TEST(AnimationClip, FiresEachEventOncePerPassEvenWhenAFrameSkipsPasses) {
    Rig rig;
    Listener* listener = rig.root->addComponent<Listener>();
    auto clip = rampClip(AnimationWrapMode::Loop);
    // The later event is added first, yet the tests hear Begin before Step, so events fire by time
    // and not by order of adding.
    clip->addEvent({0.5f, "Step", "left"});
    clip->addEvent({0, "Begin", ""});
    // A span includes its start and leaves out its end. Consecutive frames share that boundary, so
    // an event on it fires once, in the frame that starts there.
    fireClipEvents(*clip, *rig.root, 0, 0.25f);   // Begin
    fireClipEvents(*clip, *rig.root, 0.25f, 0.5f);  // nothing: 0.5 belongs to the next frame
    fireClipEvents(*clip, *rig.root, 0.5f, 0.75f);  // Step
    // The span holds the starts at 1, 2 and 3 and the steps at 1.5, 2.5 and 3.5, six events in
    // playing order.
    fireClipEvents(*clip, *rig.root, 0.75f, 3.6f);  // Begin Step, Begin Step, Begin Step
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Begin:", "Step:left", "Begin:", "Step:left", "Begin:",
                                                          "Step:left", "Begin:", "Step:left"}));

    listener->heard.clear();
    clip->wrapMode = AnimationWrapMode::Once;
    fireClipEvents(*clip, *rig.root, 0, 5);
    // A clip played once has a single pass, so a span that lies wholly after its end fires nothing
    // more.
    fireClipEvents(*clip, *rig.root, 5, 9);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Begin:", "Step:left"}));
}

// A huge speed makes a frame span more passes than anyone sees: the last ones fire, and the
// frame ends.
TEST(AnimationClip, AFrameOfCountlessPassesFiresTheLastOnes) {
    Rig rig;
    Listener* listener = rig.root->addComponent<Listener>();
    auto clip = rampClip(AnimationWrapMode::PingPong);
    clip->addEvent({0.25f, "Step", ""});
    // About a million passes of 1 s, each with one Step, are cut to the limit. The extra 0.5
    // carries the last pass, a forward one, beyond its event at 0.25, so the count reaches the
    // limit exactly.
    fireClipEvents(*clip, *rig.root, 0, 1e6f + 0.5f);
    EXPECT_EQ(listener->heard.size(), static_cast<size_t>(kMaxEventPassesPerFrame));
    listener->heard.clear();
    fireClipEvents(*clip, *rig.root, 0, 1e30f);  // passes beyond a float's steps: it returns
    // Only an upper bound is checked: at this size adding 1 to a float changes nothing, so single
    // passes can no longer be told apart.
    EXPECT_LE(listener->heard.size(), static_cast<size_t>(kMaxEventPassesPerFrame));
    listener->heard.clear();
    // Step falls at 2.25 going forwards, at 3.75 going backwards, since 0.25 is then 0.75 s into
    // the pass, and at 4.25 going forwards.
    fireClipEvents(*clip, *rig.root, 2, 4.5f);  // forwards, backwards, then forwards again
    EXPECT_EQ(listener->heard.size(), 3u);
}

TEST(AnimationClip, ReadsTheJsonFormat) {
    std::string error;
    // Covers both key forms, [time, value] and the one with two tangents, as well as transform
    // properties and a component's float field.
    auto clip = AnimationClip::fromJson(R"({
        "length": 2, "frameRate": 30, "wrapMode": "pingPong",
        "curves": [
            {"path": "Arm/Hand", "property": "localPosition.y", "keys": [[0, 0], [2, 4]]},
            {"path": "Arm", "property": "localScale.x", "keys": [[0, 1, 0, 0], [1, 2, 0, 0]]},
            {"path": "", "component": "Fader", "field": "alpha", "keys": [[0, 1]]}
        ],
        "events": [{"time": 1, "function": "Hit", "parameter": "sword"}]
    })", "swing", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "swing");
    EXPECT_EQ(clip->length(), 2);
    EXPECT_EQ(clip->frameRate, 30);
    EXPECT_EQ(clip->wrapMode, AnimationWrapMode::PingPong);
    ASSERT_EQ(clip->curves().size(), 3u);
    EXPECT_EQ(clip->curves()[2].componentType, "Fader");
    ASSERT_EQ(clip->events().size(), 1u);
    // The JSON calls this "parameter"; the event keeps it as its argument.
    EXPECT_EQ(clip->events()[0].argument, "sword");
    Rig rig;
    rig.pose(*clip, 3);  // ping-pong: 3 s plays as 1 s
    // Clip time 1 is halfway between the keys at 0 and 2, so y is halfway from 0 to 4.
    EXPECT_NEAR(rig.hand->transform()->localPosition().y, 2, 1e-4f);
}

TEST(AnimationClip, RefusesMalformedJsonWithTheReason) {
    // Each text is paired with the exact reason. Faults inside a list carry their index, as in
    // curves[0].keys[0], so a clip's author can find the spot; a change to the wording must be
    // made here too.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"curves": [{"path": "A", "property": "localPosition.x", "keys": [[0, 1)", "not JSON"},
        {"[1, 2]", "the clip is not a JSON object"},
        {R"({"wrapMode": "bounce"})", "wrapMode is not once, loop, pingPong or clampForever"},
        {R"({"curves": [{"property": "position.x", "keys": [[0, 1]]}]})", "curves[0] has no property of a transform (\"position.x\")"},
        {R"({"curves": [{"property": "localPosition.x"}]})", "curves[0] has no keys"},
        {R"({"curves": [{"property": "localPosition.x", "keys": [[0]]}]})", "curves[0].keys[0] is not [time, value] or [time, value, inTangent, outTangent]"},
        {R"({"curves": [{"property": "localPosition.x", "keys": [[0, "a"]]}]})", "curves[0].keys[0] value is not a number"},
        {R"({"curves": [{"component": "Fader", "keys": [[0, 1]]}]})", "curves[0] names a component without a field"},
        {R"({"events": [{"time": 1}]})", "events[0] names no function"},
        {R"({"length": -1})", "length is negative"},
        {R"({"frameRate": 0})", "frameRate is not positive"},
    };
    for (auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        // Declared inside the loop, so that a reason left from an earlier case cannot match this
        // one.
        std::string error;
        EXPECT_FALSE(AnimationClip::fromJson(text, "bad", error));
        EXPECT_EQ(error, reason);
    }
}

}  // namespace
}  // namespace engine
