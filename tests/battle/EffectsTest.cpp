// The visual-effect components: frame sequences, the N-way copies, the straight move, the
// after-image's fade and its copy's flags, the sorting layer, clouds, spinning, trails and the
// particle speed, each run frame by frame.
#include "BattleFixture.h"
#include "battle/CAfterimage.h"
#include "battle/CAfterimageFadeOut.h"
#include "battle/CBulletRotate.h"
#include "battle/CCloudFloat.h"
#include "battle/CEnableMoveAnimation.h"
#include "battle/CEnableTrailRendererClear.h"
#include "battle/CFrameAnimation.h"
#include "battle/CLoopRotate.h"
#include "battle/CParticleSystemSpeed.h"
#include "battle/EffectNWayMotion.h"
#include "battle/PrefabLightmapData.h"
#include "battle/TerrainSortingLayer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <memory>
#include <vector>

namespace quillmoor {
namespace {

using engine::Vector3;

// Builds small scenes, sets the components' public fields, steps the engine and compares the
// resulting transforms, sprites, materials and logs with values worked out by hand. A frames call
// without a time steps 0.125 s per frame, so frame counts stand for durations: 8 frames are one
// second and 16 are two. Where a component reads its fields on activation, the test switches the
// object off, adds and fills the component, and only then switches it on. Switching an object off
// and on again stands for reuse from a pool, which must restart the effect. Lightmap settings are
// shared beyond one scene, so the test that changes them resets them at its end.
class EffectsTest : public testing::BattleFixture {};

// Sets up one image driven by a four-sprite sequence, with the animation and the image on the same
// object. A one-shot that switches its object off therefore also hides the image, yet the image
// keeps its last sprite and can still be queried.
class FrameAnimationTest : public EffectsTest {
protected:
    FrameAnimationTest() {
        auto texture = std::make_shared<engine::Texture2D>(4, 4);
        // The four sprites share one texture, so they can only be told apart by sprite identity,
        // which is what shown() compares.
        for (int i = 0; i < 4; ++i) sprites_.push_back(engine::Sprite::create(texture));
        auto* go = engine::GameObject::create<engine::RectTransform>(scene(), "Flash");
        image_ = go->addComponent<engine::Image>();
        // The object is off while the component is added, so its activation code first runs when
        // the sprite list and the image are already in place.
        go->setActive(false);
        anim_ = go->addComponent<CFrameAnimation>();
        anim_->ActionArray = sprites_;
        anim_->effectImg = image_;
        go->setActive(true);
    }
    // Turns the image's current sprite into its index in the sequence, or -1 when it shows none of
    // the four, so that a run can be compared as a plain list of numbers.
    int shown() {
        for (int i = 0; i < 4; ++i)
            if (image_->sprite() == sprites_[i]) return i;
        return -1;
    }
    // The sprite shown after each of `count` frames of a twelfth of a second.
    std::vector<int> run(int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) {
            // A twelfth is half of the sixth of a second that each sprite lasts, so a sprite
            // normally shows for two frames and a step that comes one frame early or late changes
            // the list.
            frames(1, 1.0f / 12);
            out.push_back(shown());
        }
        return out;
    }
    std::vector<std::shared_ptr<engine::Sprite>> sprites_;
    engine::Image* image_ = nullptr;
    CFrameAnimation* anim_ = nullptr;
};

TEST_F(FrameAnimationTest, ALoopAdvancesEverySixthOfASecondAndWrapsAround) {
    // The first frame shows sprite 0. The second brings the elapsed time to 2/12 s and moves on to
    // 1, and from there every second frame advances: 2 on the fourth, 3 on the sixth and back to 0
    // on the eighth.
    EXPECT_EQ(run(10), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0, 0, 1}));
    EXPECT_TRUE(anim_->gameObject()->activeSelf());
}

TEST_F(FrameAnimationTest, AOneShotDeactivatesOnItsLastFrameAndStartsOverWhenActivatedAgain) {
    anim_->isLoop = false;
    // Sprite 3 appears on the sixth frame, and that same frame switches the object off, so the
    // last sprite doesn't get its full sixth of a second.
    EXPECT_EQ(run(6), (std::vector<int>{0, 1, 1, 2, 2, 3}));
    EXPECT_FALSE(anim_->gameObject()->activeSelf());
    EXPECT_TRUE(anim_->stopBtn);
    anim_->gameObject()->setActive(true);
    // The image still holds sprite 3 in the first frame, because resetting the index doesn't
    // redraw it. Sprite 1 follows one frame later, so sprite 0 isn't seen on a restart.
    EXPECT_EQ(run(3), (std::vector<int>{3, 1, 1}));  // the first frame resets the index to 0
}

TEST(FrameAnimation, AnIndexOutOfRangeIsClampedAndAnEmptySequenceDoesNothing) {
    engine::Engine engine;
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    auto* go = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Flash");
    auto* image = go->addComponent<engine::Image>();
    auto* anim = go->addComponent<CFrameAnimation>();
    anim->ActionArray = {engine::Sprite::create(texture), engine::Sprite::create(texture)};
    anim->effectImg = image;
    // With two sprites the highest valid index is 1, so 9 is brought down to 1 and that sprite is
    // shown.
    anim->NowFrameIndex = 9;
    engine.runFrame(0.01f);
    EXPECT_EQ(anim->NowFrameIndex, 1);
    EXPECT_EQ(image->sprite(), anim->ActionArray[1]);

    // No sprites and no image are set here. A full second is long enough for several steps, so the
    // index staying at 0 shows that the sequence isn't advanced at all.
    auto* empty = engine::GameObject::create(engine.scene(), "Empty")->addComponent<CFrameAnimation>();
    engine.runFrame(1);
    EXPECT_EQ(empty->NowFrameIndex, 0);
}

TEST_F(EffectsTest, NWayCopiesHeadEvenlyFromTheLocalYAngleAndFlyForThreeSeconds) {
    auto* emitter = object("Burst");
    emitter->transform()->setPosition({1, 2, 3});
    emitter->transform()->setLocalEulerAngles({0, 10, 0});
    auto* way = object("Shard", emitter);
    // The template is switched off, yet the copies are expected to be active, so the component has
    // to switch each copy on itself.
    way->setActive(false);
    emitter->setActive(false);
    auto* motion = emitter->addComponent<EffectNWayMotion>();
    motion->WayChild = way->transform();
    emitter->setActive(true);
    ASSERT_EQ(motion->effectTransList.size(), 8u);
    ASSERT_TRUE(motion->effectRoot);
    EXPECT_EQ(motion->effectRoot->name(), "effectRoot");
    EXPECT_EQ(motion->effectRoot->transform()->parent(), emitter->transform());
    for (int i = 0; i < 8; ++i) {
        auto* copy = motion->effectTransList[i].get();
        EXPECT_EQ(copy->parent(), motion->effectRoot->transform());
        EXPECT_TRUE(copy->gameObject()->activeInHierarchy());
        // Eight copies are 360 / 8 = 45 degrees apart, starting from the emitter's local y angle
        // of 10: copy 0 heads to 10 degrees, copy 1 to 55 and copy 7 to 325. A heading of 0 is +z
        // and 90 is +x, hence sine for x and cosine for z.
        const float heading = 10 + 45 * i;
        const Vector3 forward = copy->rotation() * Vector3{0, 0, 1};
        EXPECT_NEAR(forward.x, std::sin(heading * engine::kDeg2Rad), 1e-4) << i;
        EXPECT_NEAR(forward.z, std::cos(heading * engine::kDeg2Rad), 1e-4) << i;
    }
    frames(30);  // 3.75 s: 24 frames move, the last one starting with time left
    // The flight is over by now, so these further frames must not add to the distance: 24 frames x
    // 0.125 s x 10 units per second is 30.
    frames(30);
    for (const auto& ref : motion->effectTransList)
        EXPECT_NEAR(Vector3::distance(ref->position(), {1, 2, 3}), 30, 1e-3);

    // Activated again, the same copies start over from the emitter.
    emitter->setActive(false);
    emitter->setActive(true);
    // Still 8 and not 16: a second activation reuses the copies, so a pooled emitter doesn't pile
    // them up.
    EXPECT_EQ(motion->effectTransList.size(), 8u);
    EXPECT_NEAR(Vector3::distance(motion->effectTransList[3]->position(), {1, 2, 3}), 0, 1e-4);
    // Half a second at 10 units per second gives the 5 units below, which shows that the flight
    // time was restored along with the positions.
    frames(4);
    EXPECT_NEAR(Vector3::distance(motion->effectTransList[3]->position(), {1, 2, 3}), 5, 1e-3);
}

TEST_F(EffectsTest, NWayStepsAreWholeDegreesAndNoWayChildMakesNoCopies) {
    auto* emitter = object("Burst");
    auto* way = object("Shard", emitter);
    emitter->setActive(false);
    auto* motion = emitter->addComponent<EffectNWayMotion>();
    motion->WayChild = way->transform();
    // 360 doesn't divide evenly by 7, which exposes the integer division: the step is 51 degrees
    // and the gap between the last copy and the first is 54.
    motion->DirectionWay = 7;
    emitter->setActive(true);
    ASSERT_EQ(motion->effectTransList.size(), 7u);
    const Vector3 forward = motion->effectTransList[6]->rotation() * Vector3{0, 0, 1};
    EXPECT_NEAR(forward.x, std::sin(306 * engine::kDeg2Rad), 1e-4);  // 6 x 51, not 6 x 51.43

    auto* lone = object("Lone");
    lone->setActive(false);
    auto* none = lone->addComponent<EffectNWayMotion>();
    lone->setActive(true);
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "WayChild is Null!"));
    EXPECT_TRUE(none->effectTransList.empty());
    // The flight time is set on activation even without a template, and switching the object off
    // puts it back to 0.
    EXPECT_FLOAT_EQ(none->stopEffectsTime, 3);
    lone->setActive(false);
    EXPECT_FLOAT_EQ(none->stopEffectsTime, 0);
}

TEST_F(EffectsTest, TheMoveEndsExactlyOnItsEndWhateverTheFrameTimes) {
    auto* go = object("Mover");
    go->setActive(false);
    auto* move = go->addComponent<CEnableMoveAnimation>();
    // These decimals have no exact binary form, so adding up steps would hardly land on the end
    // point. The exact comparisons below hold only if the end is assigned outright.
    move->pos1 = {0.1f, 0.2f, 0.3f};
    move->pos2 = {7.7f, -3.3f, 1.9f};
    move->duration = 0.7f;
    go->setActive(true);
    EXPECT_EQ(go->transform()->localPosition(), move->pos1);
    // These uneven frames add up to 0.5301 s, short of the 0.7 s duration. The 0.29 s frame that
    // follows takes the total to 0.8201 s, so the move must stop at its end and not overshoot.
    for (float dt : {0.013f, 0.31f, 0.0071f, 0.2f}) frames(1, dt);
    EXPECT_NE(go->transform()->localPosition(), move->pos2);
    frames(1, 0.29f);
    EXPECT_EQ(go->transform()->localPosition(), move->pos2);
    EXPECT_FALSE(move->isPlayAnima);
    frames(3);
    EXPECT_EQ(go->transform()->localPosition(), move->pos2);

    // A pooled object starts over; no duration goes straight to the end in the first frame.
    go->setActive(false);
    move->duration = 0;
    go->setActive(true);
    EXPECT_EQ(go->transform()->localPosition(), move->pos1);
    // The speed is 0 rather than the result of dividing by a zero duration, which would put
    // infinities into the position.
    EXPECT_FLOAT_EQ(move->speed, 0);
    frames(1);
    EXPECT_EQ(go->transform()->localPosition(), move->pos2);
}

TEST_F(EffectsTest, AfterImagesFadeWithTheSecondsLeftAndAreDestroyedAfterTheirLife) {
    auto* source = object("Hero")->addComponent<CAfterimage>();
    auto* copy = object("Hero copy");
    auto* renderer = copy->addComponent<engine::MeshRenderer>();
    auto shared = std::make_shared<engine::Material>("Demo/Unit");
    renderer->setSharedMaterial(shared);
    const engine::ObjectRef<engine::GameObject> alive(copy);  // the copy is freed once destroyed
    // The last argument is the copy's life in seconds. The call also adds the fade component to
    // the copy, which is why the test can fetch it afterwards.
    source->InitFadeInObj(copy, {1, 2, 3}, engine::Quaternion::euler({0, 90, 0}), 2);
    EXPECT_EQ(copy->hideFlags(), 61u);
    EXPECT_EQ(copy->transform()->position(), (Vector3{1, 2, 3}));
    auto* fade = copy->getComponent<CAfterimageFadeOut>();
    ASSERT_NE(fade, nullptr);
    frames(1);
    // The fade changes the renderer's own material. The shared one must keep its shader, or every
    // other object drawn with it would change and fade too.
    EXPECT_EQ(renderer->material()->shaderName(), "Pellam/EUnlitOutline");
    EXPECT_EQ(shared->shaderName(), "Demo/Unit");
    // The alpha value is the time left in seconds, so it starts at 2 and not at 1. The first frame
    // takes nothing off; 8 more frames bring it to 1 and 16 to 0.
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("_AlphaValue"), 2);
    frames(8);
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("_AlphaValue"), 1);
    frames(8);  // exactly 2 s: not yet past its life
    EXPECT_FALSE(copy->isDestroyed());
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("_AlphaValue"), 0);
    // Destruction needs the elapsed time to be greater than the life, so it comes one frame after
    // the alpha value reaches 0.
    frames(1);
    EXPECT_FALSE(alive);
}

TEST_F(EffectsTest, AnAfterImageWithoutARendererOrMaterialSwitchesItselfOffAndStays) {
    for (bool withRenderer : {false, true}) {
        SCOPED_TRACE(withRenderer);
        auto* copy = object("Bare copy");
        if (withRenderer) copy->addComponent<engine::MeshRenderer>();
        auto* fade = copy->addComponent<CAfterimageFadeOut>();
        // Eight frames are 1 s, four times this life, so a fade that was still running would have
        // destroyed the copy by now.
        fade->lifeCycle = 0.25f;
        frames(8);
        EXPECT_FALSE(fade->enabled());
        EXPECT_FALSE(copy->isDestroyed());
    }
}

TEST_F(EffectsTest, TheAfterImageSourceFindsMeshesOnItsActiveParts) {
    auto* hero = object("Hero");
    hero->addComponent<engine::MeshFilter>();
    object("Body", hero)->addComponent<engine::MeshFilter>();
    auto* hidden = object("Hidden", hero);
    hidden->addComponent<engine::MeshFilter>();
    // Switched off before the first frame, this part must be left out, which makes the expected
    // count two: the hero's own mesh and the body's.
    hidden->setActive(false);
    auto* source = hero->addComponent<CAfterimage>();
    frames(1);
    EXPECT_EQ(source->meshFilters.size(), 2u);
    EXPECT_FLOAT_EQ(source->interval, 0.1f);
    EXPECT_FLOAT_EQ(source->lifeCycle, 2);
}

TEST_F(EffectsTest, TheSortingLayerFollowsTheLayerNumberAndOtherNumbersLeaveIt) {
    struct Case {
        int layer;
        const char* before;
        const char* after;
    };
    // The first two cases start on the opposite name, so they pass only if the layer really
    // changes. The last starts on Terrain, so falling back to Default would be noticed.
    for (const Case& c : {Case{0, "Default", "Terrain"}, Case{1, "Terrain", "Default"}, Case{2, "Terrain", "Terrain"}}) {
        SCOPED_TRACE(c.layer);
        auto* go = object("Ground");
        auto* sprite = go->addComponent<engine::SpriteRenderer>();
        sprite->setSortingLayerName(c.before);
        go->addComponent<TerrainSortingLayer>()->layer = c.layer;
        frames(1);
        EXPECT_EQ(sprite->sortingLayerName(), c.after);
    }
}

TEST_F(EffectsTest, ACloudWaitsItsSiblingIndexInSecondsThenDriftsWithinItsRadius) {
    auto* sky = object("Sky");
    object("Cloud 0", sky);
    object("Cloud 1", sky);
    // As the third child its sibling index is 2, so it waits 2 s, which is 16 frames. After 15 of
    // them, at 1.875 s, it must still be waiting.
    auto* third = object("Cloud 2", sky);
    third->transform()->setLocalPosition({5, 5, 0});
    auto* cloud = third->addComponent<CCloudFloat>();
    frames(15);
    EXPECT_EQ(cloud->state, CCloudFloat::Waiting);
    frames(1);
    EXPECT_EQ(cloud->state, CCloudFloat::Drifting);
    EXPECT_GE(cloud->speed, 5);
    EXPECT_LE(cloud->speed, 7.5f);
    EXPECT_FLOAT_EQ(cloud->dir.z, 0);
    // The frame that ends the wait picks the speed and direction but doesn't move the cloud yet.
    EXPECT_EQ(third->transform()->localPosition(), (Vector3{5, 5, 0}));
    // It turns back at its radius, and its pauses last half a second.
    bool paused = false;
    for (int i = 0; i < 400; ++i) {
        frames(1, 0.02f);
        const float distance = Vector3::distance(third->transform()->localPosition(), cloud->originPos);
        // The cloud may pass its radius by part of one step before it turns back, so the limit
        // allows 7.5 x 1.5 x 0.02 = 0.225 units more.
        ASSERT_LT(distance, cloud->radius + 7.5f * 1.5f * 0.02f);
        if (cloud->state == CCloudFloat::Pausing) {
            paused = true;
            const Vector3 at = third->transform()->localPosition();
            // 24 frames of 0.02 s are 0.48 s, still inside the pause, and the 25th reaches 0.5 s
            // and ends it. The frame in which the pause began isn't counted.
            frames(24, 0.02f);
            EXPECT_EQ(third->transform()->localPosition(), at);
            EXPECT_EQ(cloud->state, CCloudFloat::Pausing);
            frames(1, 0.02f);
            EXPECT_EQ(cloud->state, CCloudFloat::Drifting);
        }
    }
    // Without this check, a cloud that never paused would pass, since the pause checks inside the
    // loop would simply not run.
    EXPECT_TRUE(paused);
}

TEST_F(EffectsTest, SpinnersTurnAboutTheirOwnAxesOnScaledTime) {
    auto* bullet = object("Bullet");
    auto* spin = bullet->addComponent<CBulletRotate>();
    EXPECT_NEAR(spin->dir.magnitude(), 1, 1e-5);
    const Vector3 firstAxis = spin->dir;
    bullet->setActive(false);
    bullet->setActive(true);
    EXPECT_NE(spin->dir, firstAxis);  // a new axis on each activation
    frames(1, 0.25f);                 // a quarter turn about its axis
    const engine::Quaternion quarter = engine::Quaternion::angleAxis(90, spin->dir);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1
    // and its absolute value is compared.
    EXPECT_NEAR(std::abs(engine::Quaternion::dot(bullet->transform()->localRotation(), quarter)), 1, 1e-5);

    auto* wheel = object("Wheel");
    wheel->transform()->setLocalEulerAngles({0, 90, 0});
    auto* loop = wheel->addComponent<CLoopRotate>();
    loop->axis = {0, 0, 1};
    loop->speed = 45;
    // Four frames at time scale 0 must not turn the wheel. If they did, it would be another 22.5
    // degrees past the expected angle.
    engine_->time().setTimeScale(0);
    frames(4);
    engine_->time().setTimeScale(1);
    frames(2);  // 0.25 s of 45 degrees per second about its own z
    // The extra turn is multiplied on the right, which applies it about the wheel's own z axis
    // after its 90 degree yaw. On the left it would turn about the parent's z axis.
    const engine::Quaternion expected =
        engine::Quaternion::euler({0, 90, 0}) * engine::Quaternion::angleAxis(11.25f, {0, 0, 1});
    EXPECT_NEAR(std::abs(engine::Quaternion::dot(wheel->transform()->localRotation(), expected)), 1, 1e-5);
}

TEST_F(EffectsTest, AReusedTrailStartsWithoutItsOldPoints) {
    auto* comet = object("Comet");
    auto* trail = comet->addComponent<engine::TrailRenderer>();
    comet->addComponent<CEnableTrailRendererClear>();
    for (int i = 0; i < 5; ++i) {
        comet->transform()->setPosition({static_cast<float>(i), 0, 0});
        frames(1);
    }
    // There must be points to lose first, or the zero after reactivation would prove nothing.
    ASSERT_GT(trail->positionCount(), 0);
    comet->setActive(false);
    comet->setActive(true);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(EffectsTest, ParticleSpeedIsRefusedBeforeItsFirstFrameAndThenReachesEverySystem) {
    auto* fx = object("Sparks");
    auto* a = fx->addComponent<engine::ParticleSystem>();
    auto* b = object("Inner", fx)->addComponent<engine::ParticleSystem>();
    auto* speed = fx->addComponent<CParticleSystemSpeed>();
    // The systems are gathered by the first frame, so this early call only logs an error and
    // leaves the playback speed at 1. The value isn't kept for later, and the caller has to set it
    // again.
    speed->SetSpeed(3);
    EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "粒子速度控制器未初始化"));
    EXPECT_FLOAT_EQ(a->playbackSpeed(), 1);
    frames(1);
    speed->SetSpeed(3);
    EXPECT_FLOAT_EQ(a->playbackSpeed(), 3);
    EXPECT_FLOAT_EQ(b->playbackSpeed(), 3);
}

TEST_F(EffectsTest, LightmapDataRestoresTheRenderersAndTheScenesLightmaps) {
    auto* level = object("Level");
    auto* ground = object("Ground", level)->addComponent<engine::MeshRenderer>();
    auto* prop = object("Prop", level)->addComponent<engine::MeshRenderer>();
    // Only the ground gets a lightmap index. The prop stays at -1, so saving skips it and
    // restoring leaves it alone.
    ground->setLightmapIndex(0);
    ground->setLightmapScaleOffset({0.5f, 0.5f, 0.25f, 0});
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    auto& settings = engine::LightmapSettings::current();
    settings.lightmaps = {{texture, nullptr}};
    settings.mode = engine::LightmapSettings::Mode::CombinedDirectional;
    auto* data = level->addComponent<PrefabLightmapData>();
    data->SaveLightmap();
    ASSERT_EQ(data->mRendererInfoList.size(), 1u);  // the prop has no lightmap
    EXPECT_EQ(data->lightmapTexs, (std::vector<std::shared_ptr<engine::Texture2D>>{texture}));

    // A copy of the level brings them back when it is made.
    ground->setLightmapIndex(-1);
    settings.lightmaps.clear();
    auto* fresh = object("Fresh");
    fresh->setActive(false);
    auto* again = fresh->addComponent<PrefabLightmapData>();
    // The copied entries still refer to the original ground renderer, so activating this separate
    // object restores the ground although it isn't one of its children.
    again->mRendererInfoList = data->mRendererInfoList;
    again->lightmapTexs = data->lightmapTexs;
    fresh->setActive(true);
    EXPECT_EQ(ground->lightmapIndex(), 0);
    EXPECT_EQ(ground->lightmapScaleOffset(), (engine::Vector4{0.5f, 0.5f, 0.25f, 0}));
    EXPECT_EQ(prop->lightmapIndex(), -1);
    ASSERT_EQ(settings.lightmaps.size(), 1u);
    EXPECT_EQ(settings.lightmaps[0].lightmapColor, texture);
    // Restoring sets the mode itself and doesn't bring back the combined directional mode that was
    // in force when the lightmaps were saved.
    EXPECT_EQ(settings.mode, engine::LightmapSettings::Mode::NonDirectional);
    // The settings outlive this test's scene, so they are cleared to keep the texture and mode
    // from reaching later tests.
    settings = {};
}

}  // namespace
}  // namespace quillmoor
