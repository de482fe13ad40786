// Particles drawn as UI quads: the quad of a turned particle, texture-sheet frames, the system's
// own drawing hidden and its advance on unscaled time, the pixels through the off-screen
// renderer with a rect mask and a graphic in front, a frame without allocations, and the
// restart of a system when its object is shown again.
#include "engine/base/Log.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiFixture.h"
#include "support/AllocationCounter.h"
#include "ui/ReloadingShader.h"
#include "ui/UIParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using engine::GameObject;
using engine::ParticleSystem;
using engine::Vector2;
using engine::Vector3;
using quillmoor::UIParticleSystem;
using uitest::Screen;

namespace {

// One particle of size `size` born at the object's place, still, turned by `rotation` degrees,
// living 10 seconds; more with `count`.
void oneStillParticle(ParticleSystem& ps, float size, float rotation, int count = 1) {
    ps.main.maxParticles = count;
    ps.main.startSpeed = 0;
    ps.main.startSize = size;
    ps.main.startRotation = rotation;
    ps.main.startLifetime = 10;
    ps.main.duration = 10;
    ps.shape.enabled = false;
    ps.emission.rateOverTime = 0;
    ps.emission.bursts = {{0, count, 1, 0.01f}};
}

struct Effect {
    Screen s;
    GameObject* go = nullptr;
    ParticleSystem* ps = nullptr;
    UIParticleSystem* ui = nullptr;
    explicit Effect(float size = 10, float rotation = 0, Vector2 position = {0, 0}) {
        go = s.add("Burst", position, {10, 10});
        go->setActive(false);
        ps = go->addComponent<ParticleSystem>();
        oneStillParticle(*ps, size, rotation);
        ui = go->addComponent<UIParticleSystem>();
        go->setActive(true);
        s.frame();
    }
    Vector3 corner(int i) const { return ui->mesh().vertex(i).position; }
};

void expectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << "x of (" << want.x << ", " << want.y << ")";
    EXPECT_NEAR(got.y, want.y, 1e-4) << "y of (" << want.x << ", " << want.y << ")";
}

TEST(UIParticleSystem, ABillboardQuadTurnsAgainstTheParticlesRotation) {
    Effect plain;
    ASSERT_EQ(plain.ui->mesh().currentVertCount(), 4);
    expectNear(plain.corner(0), {-5, -5, 0});
    expectNear(plain.corner(1), {-5, 5, 0});
    expectNear(plain.corner(2), {5, 5, 0});
    expectNear(plain.corner(3), {5, -5, 0});
    EXPECT_EQ(plain.ui->mesh().vertex(2).uv0, (Vector2{1, 1}));

    // Turned by 90 degrees, every corner lies a quarter turn clockwise of the plain one's.
    Effect turned(10, 90);
    ASSERT_EQ(turned.ui->mesh().currentVertCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const Vector3 c = plain.corner(i);
        expectNear(turned.corner(i), {c.y, -c.x, 0});
    }

    // Stretched, the quad stands on the particle, twice the length scale high.
    Effect stretched;
    stretched.ui->particleRenderer.get()->setRenderMode(engine::ParticleRenderMode::Stretch);
    stretched.ui->particleRenderer.get()->setLengthScale(1.5f);
    stretched.s.frame();
    expectNear(stretched.corner(0), {-5, 0, 0});
    expectNear(stretched.corner(1), {-5, 15, 0});
    expectNear(stretched.corner(2), {5, 15, 0});
    expectNear(stretched.corner(3), {5, 0, 0});
}

TEST(UIParticleSystem, ASheetFrameFollowsTheParticlesAge) {
    Screen s;
    GameObject* go = s.add("Sheet", {0, 0}, {10, 10});
    go->setActive(false);
    auto* ps = go->addComponent<ParticleSystem>();
    oneStillParticle(*ps, 10, 0);
    ps->textureSheetAnimation.enabled = true;
    ps->textureSheetAnimation.tilesX = 4;
    ps->textureSheetAnimation.tilesY = 2;
    auto* ui = go->addComponent<UIParticleSystem>();
    go->setActive(true);
    EXPECT_EQ(ui->_textureSheetAnimationFrames, 8);
    EXPECT_EQ(ui->_textureSheedAnimationFrameSize, (Vector2{0.25f, 0.5f}));
    // 30 % of its 10 seconds, in frames of a tenth of a second, while the game's time stands still.
    s.engine.time().setTimeScale(0);
    for (int i = 0; i < 30; ++i) s.frame(0.1f);
    ASSERT_EQ(ui->mesh().currentVertCount(), 4);
    const Vector2 low = ui->mesh().vertex(0).uv0, high = ui->mesh().vertex(2).uv0;
    EXPECT_NEAR(low.x, 0.5f, 1e-5);
    EXPECT_NEAR(low.y, 0, 1e-5);
    EXPECT_NEAR(high.x, 0.75f, 1e-5);
    EXPECT_NEAR(high.y, 0.5f, 1e-5);
    EXPECT_NEAR(ps->time(), 3, 0.11f);

    // In a single row: the row's first frame and as many more as the age reaches of its tiles.
    ps->textureSheetAnimation.animation = engine::ParticleAnimationKind::SingleRow;
    ps->textureSheetAnimation.useRandomRow = false;
    ps->textureSheetAnimation.rowIndex = 1;
    ASSERT_TRUE(ui->initialize());
    s.frame(0.001f);
    const Vector2 rowLow = ui->mesh().vertex(0).uv0, rowHigh = ui->mesh().vertex(2).uv0;
    EXPECT_NEAR(rowLow.x, 0.25f, 1e-5);  // frame 5: the second of the second row
    EXPECT_NEAR(rowLow.y, 0.5f, 1e-5);
    EXPECT_NEAR(rowHigh.x, 0.5f, 1e-5);
    EXPECT_NEAR(rowHigh.y, 1, 1e-5);
}

// Simulated in the world, a particle stays where it was born when its system moves on: its quad
// is placed in the drawing object's space.
TEST(UIParticleSystem, ParticlesInTheWorldStayBehindWhenTheObjectMoves) {
    Screen s;
    GameObject* go = s.add("Trail", {50, 20}, {10, 10});
    go->setActive(false);
    auto* ps = go->addComponent<ParticleSystem>();
    oneStillParticle(*ps, 10, 0);
    ps->main.simulationSpace = engine::ParticleSimulationSpace::World;
    auto* ui = go->addComponent<UIParticleSystem>();
    go->setActive(true);
    s.frame();
    ASSERT_EQ(ui->mesh().currentVertCount(), 4);
    expectNear(ui->mesh().vertex(0).position, {-5, -5, 0});
    Screen::rect(go)->setAnchoredPosition({80, 20});
    s.frame();
    expectNear(ui->mesh().vertex(0).position, {-35, -5, 0});
    expectNear(ui->mesh().vertex(2).position, {-25, 5, 0});
}

TEST(UIParticleSystem, TheSystemsOwnDrawingIsHiddenAndItsTextureDrawsTheQuads) {
    Screen s;
    GameObject* go = s.add("Sparks", {0, 0}, {10, 10});
    go->setActive(false);
    go->addComponent<ParticleSystem>();
    auto* renderer = go->addComponent<engine::ParticleSystemRenderer>();
    auto spark = std::make_shared<engine::Texture2D>(2, 2);
    auto shared = std::make_shared<engine::Material>("Particles/Additive");
    shared->setMainTexture(spark);
    renderer->setSharedMaterial(shared);
    auto* ui = go->addComponent<UIParticleSystem>();
    go->setActive(true);
    EXPECT_EQ(ui->particleTexture, spark);
    EXPECT_EQ(ui->mainTexture(), spark);
    EXPECT_EQ(renderer->materialForDrawing(0)->shaderName(), "UI/Particles/Hidden");
    EXPECT_EQ(shared->shaderName(), "Particles/Additive");
    EXPECT_EQ(go->getComponent<ParticleSystem>()->main.scalingMode, engine::ParticleScalingMode::Hierarchy);

    // Without a renderer, one is added; without a particle system the component switches off.
    Effect bare;
    EXPECT_TRUE(bare.go->getComponent<engine::ParticleSystemRenderer>());
    GameObject* empty = s.add("Empty", {0, 0}, {10, 10});
    engine::LogCapture log;
    auto* lone = empty->addComponent<UIParticleSystem>();
    EXPECT_FALSE(lone->enabled());
    EXPECT_TRUE(log.containsSubstring("UIParticleSystem on 'Empty': the object has no particle system"));
}

// Drawn among the UI: inside a rect mask it is clipped to the mask; a later sibling covers it.
TEST(UIParticleSystem, ParticlesAreDrawnClippedAndCoveredLikeAnyGraphic) {
    Screen s{{200, 100}};
    std::string error;
    auto image = engine::OffscreenDrawer::create(200, 100, error);
    ASSERT_TRUE(image) << error;
    engine::CanvasBatcher batcher{s.ui};
    batcher.attach(*image);
    GameObject* mask = s.add("Mask", {0, 0}, {40, 40});
    mask->addComponent<engine::RectMask2D>();
    GameObject* go = s.add("Burst", {0, 0}, {10, 10}, mask);
    go->setActive(false);
    auto* ps = go->addComponent<ParticleSystem>();
    oneStillParticle(*ps, 80, 0);
    ps->main.startColor.colorMax = {0, 1, 0, 1};
    go->addComponent<UIParticleSystem>();
    go->setActive(true);
    GameObject* cover = s.add("Cover", {15, 0}, {10, 100});
    cover->addComponent<engine::Image>()->setColor({0, 0, 1, 1});
    s.frame();
    EXPECT_EQ(image->pixel(100, 50), (engine::Color32{0, 255, 0, 255}));
    EXPECT_EQ(image->pixel(81, 31), (engine::Color32{0, 255, 0, 255}));
    EXPECT_EQ(image->pixel(79, 50), (engine::Color32{0, 0, 0, 255}));  // inside the quad, outside the mask
    EXPECT_EQ(image->pixel(100, 71), (engine::Color32{0, 0, 0, 255}));
    EXPECT_EQ(image->pixel(115, 50), (engine::Color32{0, 0, 255, 255}));
}

TEST(UIParticleSystem, AFrameAtSteadyStateAllocatesNothingOfItsOwn) {
    Screen s;
    GameObject* go = s.add("Burst", {0, 0}, {10, 10});
    go->setActive(false);
    oneStillParticle(*go->addComponent<ParticleSystem>(), 4, 30, 200);
    auto* ui = go->addComponent<UIParticleSystem>();
    go->setActive(true);
    for (int i = 0; i < 5; ++i) s.frame();
    ASSERT_EQ(ui->mesh().currentVertCount(), 800);
    const int builds = ui->rebuildCount();
    allocationcounter::start();
    for (int i = 0; i < 10; ++i) s.frame();
    const size_t allocations = allocationcounter::stop();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(ui->rebuildCount(), builds + 10);
}

TEST(ReloadingShader, AnActivatedObjectPlaysItsSystemFromTheStart) {
    Effect e;
    auto* reload = e.go->addComponent<quillmoor::ReloadingShader>();
    reload->ps = engine::ObjectRef(e.ps);
    for (int i = 0; i < 20; ++i) e.s.frame(0.1f);
    ASSERT_GT(e.ps->time(), 1.5f);
    e.go->setActive(false);
    e.go->setActive(true);
    EXPECT_LT(e.ps->time(), 0.01f);
    EXPECT_TRUE(e.ps->isPlaying());
}

}  // namespace
