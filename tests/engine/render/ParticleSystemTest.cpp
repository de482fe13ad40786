// Particle systems: counts from rates, lifetimes, bursts and the cap; prewarm; play, stop,
// pause and simulate on a system and its sub-systems; the texture-sheet frame; reading the
// particles into a kept array; the renderer's quads facing the camera; template fields.
#include "engine/base/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Transform.h"

#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

using testsupport::expectNear;

// Builds particle systems in an Engine of the test's own, moves them on by whole frames or by
// direct simulate calls, and compares counts, positions, colours and mesh corners with numbers
// worked out by hand. The Particles fixture supplies the engine, a system builder and a frame
// stepper; the ParticleFields tests go through registered component fields and a parsed template
// instead. Drawing is checked by giving a renderer a RenderSink and then reading the mesh the
// renderer built. The expected counts rest on kFrame: at 0.02 s a frame, 50 frames are one second,
// so a new value here means new frame counts below.
constexpr float kFrame = 0.02f;


// GoogleTest makes a new fixture for each test, so a time scale or an object left over from one
// test does not reach the next.
struct Particles : ::testing::Test {
    Engine engine;
    Particles() { engine.time().setFixedFrameDelta(kFrame); }

    // A system set up before its object wakes (so playing on awake starts it as configured).
    ParticleSystem* add(const std::function<void(ParticleSystem&)>& configure, Transform* parent = nullptr,
                        const char* name = "Effect") {
        auto* go = GameObject::create(engine.scene(), name);
        go->setActive(false);
        if (parent) go->transform()->setParent(parent, false);
        auto* ps = go->addComponent<ParticleSystem>();
        // The same seed draws the same random values on each run. The repeatability test compares
        // positions between two runs and depends on this. It is set before configure, which may
        // still override it.
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 7;
        configure(*ps);
        go->setActive(true);
        return ps;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
};

// One rate and one lifetime for the whole system give an even flow: once the first particles begin
// to die, about rate x lifetime are alive, such as 10 at 10/s with a life of 1 s. A rate of 0
// leaves a test with its bursts alone.
void steadyRate(ParticleSystem& ps, float rate, float lifetime) {
    ps.emission.rateOverTime = rate;
    ps.main.startLifetime = lifetime;
}

TEST_F(Particles, CountFollowsRateAndLifetimeInTheAnimationStage) {
    struct Case {
        float rate, lifetime;
        int frames, expected;
    };
    // One particle every fifth frame; at frame 152 none is at the end of its life.
    const Case cases[] = {{10, 1, 26, 5}, {10, 1, 152, 10}, {10, 5, 152, 30}, {0, 1, 50, 0}};
    // 26 frames are 0.52 s, so 5 are born. 152 frames are 3.04 s with 30 births: a life of 1 s
    // leaves the last 10 of them, a life of 5 s leaves all 30.
    for (const Case& c : cases) {
        auto* ps = add([&](ParticleSystem& p) { steadyRate(p, c.rate, c.lifetime); });
        frames(c.frames);
        EXPECT_EQ(ps->particleCount(), c.expected) << c.rate << "/s for " << c.frames << " frames";
        // Destroyed at once, so a finished case's system takes no part in the frames of the next.
        engine.scene().destroyImmediate(ps->gameObject());
    }

    // Scaled time stops with the time scale; a system on unscaled time goes on.
    auto* scaled = add([](ParticleSystem& p) { steadyRate(p, 50, 5); });
    auto* unscaled = add([](ParticleSystem& p) {
        steadyRate(p, 50, 5);
        p.main.useUnscaledTime = true;
    });
    // Ten frames are 0.2 s of unscaled time, 10 births at 50/s, while the scaled system steps by 0
    // and stays empty.
    engine.time().setTimeScale(0);
    frames(10);
    EXPECT_EQ(scaled->particleCount(), 0);
    EXPECT_EQ(unscaled->particleCount(), 10);
    // The playback speed multiplies every step.
    engine.time().setTimeScale(1);
    // 10 frames x 0.02 s x speed 2 x 50/s = 20 births, counted from the 0 that the halted clock
    // left.
    scaled->setPlaybackSpeed(2);
    frames(10);
    EXPECT_EQ(scaled->particleCount(), 20);
}

// A burst is written as time, count, cycles, interval: {0.5, 5, 3, 0.1} gives 5 particles at 0.5,
// 0.6 and 0.7 s of the cycle. The life of 10 s outlasts the 2.1 s run, so nothing dies and the
// counts add up: 30, then 30 + 15 = 45, then 45 + 30 = 75.
TEST_F(Particles, BurstsFireAtTheirTimesEveryCycleAndTheCapHolds) {
    auto* ps = add([](ParticleSystem& p) {
        steadyRate(p, 0, 10);
        p.main.duration = 2;
        p.emission.bursts = {{0, 30, 1, 0}, {0.5f, 5, 3, 0.1f}};
    });
    frames(1);
    EXPECT_EQ(ps->particleCount(), 30);
    // The checks stand between burst times, not on them, so rounding in the summed frame times
    // cannot move a burst to the other side of a check.
    frames(21);  // 0.44 s
    EXPECT_EQ(ps->particleCount(), 30);
    frames(16);  // 0.76 s: the bursts at 0.5, 0.6 and 0.7
    EXPECT_EQ(ps->particleCount(), 45);
    frames(67);  // 2.1 s: the next cycle began with its first burst
    EXPECT_EQ(ps->particleCount(), 75);

    auto* capped = add([](ParticleSystem& p) {
        steadyRate(p, 1000, 5);
        p.main.maxParticles = 50;
        // The burst alone asks for ten times the limit and the rate for 20 more a frame; both
        // sources have to stop at maxParticles.
        p.emission.bursts = {{0, 500, 1, 0}};
    });
    frames(10);
    EXPECT_EQ(capped->particleCount(), 50);
    std::vector<Particle> out;
    EXPECT_EQ(capped->getParticles(out), 50);
    EXPECT_EQ(out.size(), 50u);
}

TEST_F(Particles, PrewarmStartsAsIfACycleHadRunAndTheStartDelayWaits) {
    // At 10/s with a life of 1.5 s the steady count is 15, and a cycle of 2 s is long enough to
    // reach it. 14 is accepted too, because one particle may be right at the end of its life.
    auto* warm = add([](ParticleSystem& p) {
        steadyRate(p, 10, 1.5f);
        p.main.duration = 2;
        p.main.prewarm = true;
    });
    auto* cold = add([](ParticleSystem& p) {
        steadyRate(p, 10, 1.5f);
        p.main.duration = 2;
    });
    auto* delayed = add([](ParticleSystem& p) {
        steadyRate(p, 10, 5);
        p.main.startDelay = 0.5f;
    });
    // Read before a frame has run: waking the object did the prewarming, and the system's own
    // clock still shows 0 afterwards.
    EXPECT_GE(warm->particleCount(), 14);
    EXPECT_LE(warm->particleCount(), 15);
    EXPECT_FLOAT_EQ(warm->time(), 0);
    EXPECT_EQ(cold->particleCount(), 0);
    // 24 frames are 0.48 s, just short of the 0.5 s delay.
    frames(24);
    EXPECT_EQ(delayed->particleCount(), 0);
    frames(51);  // 1.5 s: a second of emission after the delay
    EXPECT_EQ(delayed->particleCount(), 10);
}

TEST_F(Particles, StopEndsEmissionAndLetsParticlesDieOrClearsThem) {
    auto* ps = add([](ParticleSystem& p) { steadyRate(p, 10, 1); });
    frames(30);
    ASSERT_EQ(ps->particleCount(), 6);
    ps->stop();
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isAlive());
    // This is frame 50. The first particle was born on frame 5 and lives 50 frames, until frame
    // 55, so all 6 are still there.
    frames(20);
    EXPECT_EQ(ps->particleCount(), 6);  // still moving, none new
    // Frame 90 is past frame 80, where the last particle, born on frame 30, reaches the end of its
    // second.
    frames(40);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());

    // Playing after a full stop starts over: 30 frames give 6 particles, as they did the first
    // time.
    ps->play();
    EXPECT_TRUE(ps->isPlaying());
    frames(30);
    EXPECT_EQ(ps->particleCount(), 6);
    ps->stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());

    // A cycle without looping ends by itself once its particles are gone.
    auto* once = add([](ParticleSystem& p) {
        // The burst dies at 0.5 s and the cycle ends at 1 s. The checks at 0.6 s and 1.2 s lie on
        // either side of that end, so a system that is merely empty must not be taken for a
        // finished one.
        steadyRate(p, 0, 0.5f);
        p.main.loop = false;
        p.main.duration = 1;
        p.emission.bursts = {{0, 3, 1, 0}};
    });
    frames(30);  // its particles are gone, its cycle is not
    EXPECT_TRUE(once->isPlaying());
    EXPECT_EQ(once->particleCount(), 0);
    frames(30);
    EXPECT_TRUE(once->isStopped());
    EXPECT_FALSE(once->isAlive());
}

TEST_F(Particles, HugeTimesAndDenseBurstsStayBounded) {
    // Declared before the systems, so messages logged while they wake are captured as well.
    LogCapture log;
    // Each of these would run for hours (or overflow) if taken at its word.
    auto* dense = add([](ParticleSystem& p) {
        steadyRate(p, 0, 5);
        p.main.maxParticles = 100;
        // The first 1000 particles already exceed the cap of 100. That the test ends at all shows
        // the repeats, 1e-30 s apart, are not stepped through one by one.
        p.emission.bursts = {{0, 1000, 0, 1e-30f}};
    });
    auto* warm = add([](ParticleSystem& p) {
        steadyRate(p, 10, 1);
        // Prewarming covers a cycle, here 1e9 s. The time of 1200 s checked at the end shows it
        // was held to 600 s, and the count does not suffer: with a life of 1 s only the last
        // second of births is still alive.
        p.main.duration = 1e9f;
        p.main.prewarm = true;
    });
    frames(2);
    EXPECT_EQ(dense->particleCount(), 100);
    EXPECT_NEAR(warm->particleCount(), 10, 1);  // a second of the rate
    // Too long a time is cut to 600 s and reported with the object's name, not refused, so the
    // system still moves on.
    warm->simulate(1e9f);
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "ParticleSystem Effect: simulating 1000000000 seconds; 0 to 600 are simulated"));
    EXPECT_NEAR(warm->particleCount(), 10, 1);
    EXPECT_NEAR(warm->time(), 1200, 1);  // ten minutes of prewarm, ten of simulation
}

TEST_F(Particles, PauseFreezesAndPlayResumes) {
    auto* ps = add([](ParticleSystem& p) {
        steadyRate(p, 10, 5);
        p.main.startSpeed = 2;
    });
    // 20 frames at 10/s give 4 particles. Their life of 5 s outlasts the test, so an index means
    // the same particle in before and in after.
    frames(20);
    std::vector<Particle> before, after;
    int n = ps->getParticles(before);
    ps->pause();
    EXPECT_TRUE(ps->isPaused());
    frames(20);
    ASSERT_EQ(ps->getParticles(after), n);
    // The tolerance is 0 because a paused particle is not recomputed, so there is no rounding to
    // allow for.
    for (int i = 0; i < n; ++i) expectNear(after[i].position, before[i].position, 0);
    ps->play();
    // 0.1 s at speed 2 moves a particle 0.2 units, past the 0.1 asked for, and brings one birth.
    // If the paused 0.4 s were caught up on, four more would appear.
    frames(5);
    ps->getParticles(after);
    EXPECT_GT(Vector3::distance(after[0].position, before[0].position), 0.1f);
    EXPECT_EQ(ps->particleCount(), n + 1);
}

TEST_F(Particles, SimulateWithChildrenAndRestartIsRepeatable) {
    // Three levels, so that a call reaching direct children but not theirs would fail.
    auto* parent = add([](ParticleSystem& p) { steadyRate(p, 10, 5); });
    auto* child = add([](ParticleSystem& p) { steadyRate(p, 20, 5); }, parent->transform(), "Sparks");
    auto* grandchild = add([](ParticleSystem& p) { steadyRate(p, 30, 5); }, child->transform(), "Smoke");

    parent->simulate(1);
    EXPECT_EQ(parent->particleCount(), 10);
    EXPECT_EQ(child->particleCount(), 20);
    EXPECT_EQ(grandchild->particleCount(), 30);
    EXPECT_TRUE(parent->isPaused());
    EXPECT_TRUE(grandchild->isPaused());
    // Paused: the frames leave them where simulate put them.
    frames(10);
    EXPECT_EQ(child->particleCount(), 20);

    std::vector<Particle> first, again;
    int n = grandchild->getParticles(first);
    // The last argument is restart. With false the second already simulated counts on: 1.5 s in
    // all gives 10 x 1.5 = 15 and 30 x 1.5 = 45.
    parent->simulate(0.5f, true, false);
    EXPECT_EQ(parent->particleCount(), 15);
    EXPECT_EQ(grandchild->particleCount(), 45);
    // With restart the tree goes back to 0 before it moves on 1 s. The fixed seed then repeats the
    // random draws, so the positions match those in first up to rounding.
    parent->simulate(1, true, true);
    EXPECT_EQ(parent->particleCount(), 10);
    ASSERT_EQ(grandchild->getParticles(again), n);
    for (int i = 0; i < n; ++i) expectNear(again[i].position, first[i].position, 1e-5f);

    // Without the children only the parent moves.
    parent->simulate(0.5f, false, false);
    EXPECT_EQ(parent->particleCount(), 15);
    EXPECT_EQ(child->particleCount(), 20);
    // By default play takes the whole tree along, as the grandchild shows. The stop below passes
    // false, so it clears the parent and leaves the child playing.
    parent->play();
    EXPECT_TRUE(grandchild->isPlaying());
    parent->stop(false, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(parent->isAlive());  // through its children
    EXPECT_FALSE(parent->isAlive(false));
}

TEST_F(Particles, ASystemDestroyedWhileItsChildrenPlayTakesThemAlong) {
    auto* parent = add([](ParticleSystem& p) { steadyRate(p, 10, 5); });
    auto* child = add([](ParticleSystem& p) { steadyRate(p, 10, 5); }, parent->transform(), "Child");
    auto* other = add([](ParticleSystem& p) { steadyRate(p, 10, 5); });
    frames(10);
    // The raw child pointer dangles once the object is gone; the reference can still be asked
    // whether its target lives.
    ObjectRef<ParticleSystem> childRef(child);
    engine.scene().destroy(parent->gameObject());
    frames(10);
    EXPECT_FALSE(childRef);
    // 20 frames in all are 0.4 s, 4 births at 10/s: the unrelated system missed no step while the
    // others were removed.
    EXPECT_EQ(other->particleCount(), 4);

    // A child destroyed at once leaves the parent's calls on its tree working.
    auto* p2 = add([](ParticleSystem& p) { steadyRate(p, 10, 5); });
    auto* c2 = add([](ParticleSystem& p) { steadyRate(p, 10, 5); }, p2->transform(), "Child");
    // The child goes after the parent has woken with it, so a simulate that includes children must
    // no longer reach it.
    engine.scene().destroyImmediate(c2->gameObject());
    p2->simulate(1, true, true);
    EXPECT_EQ(p2->particleCount(), 10);
    // Nothing is checked after these frames; running them with the changed tree is the test.
    frames(5);
}

TEST_F(Particles, TextureSheetFrameFollowsTheParticlesAge) {
    auto* ps = add([](ParticleSystem& p) {
        steadyRate(p, 0, 10);
        p.emission.bursts = {{0, 1, 1, 0}};
        p.textureSheetAnimation.enabled = true;
        p.textureSheetAnimation.tilesX = 4;
        p.textureSheetAnimation.tilesY = 2;
    });
    auto* renderer = ps->gameObject()->addComponent<ParticleSystemRenderer>();
    // The burst's particle has age 0 when this step ends, so the 3 s simulated next, without a
    // restart, are exactly its age: 3 of 10 s, or 0.3.
    ps->simulate(kFrame);  // born at the end of the first step
    ps->simulate(3, true, false);
    std::vector<Particle> out;
    ASSERT_EQ(ps->getParticles(out), 1);
    EXPECT_NEAR(1 - out[0].remainingLifetime / out[0].startLifetime, 0.3f, 1e-4f);
    // 0.3 x 8 tiles = 2.4, cut to frame 2. That is the third of four columns in the first of two
    // rows, hence u from 0.5 to 0.75 and v from 0 to 0.5 in the mesh below.
    EXPECT_EQ(out[0].textureSheetFrame, 2);

    struct Sink : RenderSink {
        void draw(const Mesh&, int, Material&, const Matrix4x4&) override {}
    } sink;
    renderer->render(sink, {});
    const auto& uv = renderer->builtMesh().uv();
    ASSERT_EQ(uv.size(), 4u);
    EXPECT_FLOAT_EQ(uv[0].x, 0.5f);
    EXPECT_FLOAT_EQ(uv[0].y, 0.0f);
    EXPECT_FLOAT_EQ(uv[2].x, 0.75f);
    EXPECT_FLOAT_EQ(uv[2].y, 0.5f);

    // One row: the row's first frame plus the progress through its four.
    ps->textureSheetAnimation.animation = ParticleAnimationKind::SingleRow;
    ps->textureSheetAnimation.useRandomRow = false;
    ps->textureSheetAnimation.rowIndex = 1;
    // No frame runs between the new settings and this read: getParticles works out row and frame
    // from the module as it is now. 0.3 x 4 columns = 1.2 gives column 1, and row 1 begins at
    // frame 4, so the frame is 5.
    ps->getParticles(out);
    EXPECT_EQ(out[0].textureSheetRow, 1);
    EXPECT_EQ(out[0].textureSheetFrame, 5);
    // Two cycles in a lifetime: at 30 % the second pass is at 60 %.
    ps->textureSheetAnimation.animation = ParticleAnimationKind::WholeSheet;
    ps->textureSheetAnimation.cycleCount = 2;
    // 0.3 x 2 cycles = 0.6, and 0.6 x 8 tiles = 4.8, cut to frame 4.
    ps->getParticles(out);
    EXPECT_EQ(out[0].textureSheetFrame, 4);
}

TEST_F(Particles, GetParticlesReusesItsArrayAndGivesCurrentValues) {
    auto* ps = add([](ParticleSystem& p) {
        steadyRate(p, 0, 2);
        p.main.maxParticles = 8;
        p.main.startSize = 2;
        p.main.startColor = Color{1, 0, 0, 1};
        p.emission.bursts = {{0, 3, 1, 0}};
        p.sizeOverLifetime.enabled = true;
        p.sizeOverLifetime.size = ParticleCurve::curve(AnimationCurve::linear(0, 1, 1, 0));
        p.colorOverLifetime.enabled = true;
        p.colorOverLifetime.color = ParticleGradient::gradient(Gradient::twoColors({1, 1, 1, 1}, {1, 1, 1, 0}));
    });
    frames(1);
    std::vector<Particle> out;
    ASSERT_EQ(ps->getParticles(out), 3);
    const Particle* storage = out.data();
    // The array gets the size of maxParticles, not of the count, so later reads need no new
    // storage. Loop to the returned count, not to size(): just the first 3 entries are live
    // particles here.
    EXPECT_EQ(out.size(), 8u);
    frames(50);  // a second: half the lifetime
    ASSERT_EQ(ps->getParticles(out), 3);
    EXPECT_EQ(out.data(), storage);
    EXPECT_NEAR(out[0].remainingLifetime, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(out[0].startLifetime, 2);
    // Start values are multiplied by the modules at the particle's age: size 2 x 0.5 = 1, alpha 1
    // x 0.5 = 0.5, and red times white stays red.
    EXPECT_NEAR(out[0].size, 1.0f, 1e-2f);
    EXPECT_NEAR(out[0].color.a, 0.5f, 1e-2f);
    EXPECT_FLOAT_EQ(out[0].color.r, 1);
    EXPECT_FLOAT_EQ(out[0].color.g, 0);
}

// Remembers the latest draw for the test to inspect. The pointers own nothing, so they hold only
// while the renderer's mesh and the material live, and draws adds up over several renders.
struct Recorder : RenderSink {
    const Mesh* mesh = nullptr;
    Material* material = nullptr;
    int draws = 0;
    void draw(const Mesh& m, int, Material& mat, const Matrix4x4&) override {
        mesh = &m;
        material = &mat;
        ++draws;
    }
};

TEST_F(Particles, RendererBuildsQuadsFacingTheCameraInItsOwnMesh) {
    auto* ps = add([](ParticleSystem& p) {
        steadyRate(p, 0, 5);
        p.main.startSize = 2;
        p.main.startSpeed = 0;
        p.shape.shapeType = ParticleShapeType::Sphere;
        p.emission.bursts = {{0, 4, 1, 0}};
    });
    ps->transform()->setPosition({1, 2, 3});
    auto* renderer = ps->gameObject()->addComponent<ParticleSystemRenderer>();
    frames(1);

    RenderView view;
    // Tilted and turned, so a quad that faced a world axis instead of the camera would fail.
    view.rotation = Quaternion::euler({20, 30, 0});
    view.position = {0, 5, -10};
    const Vector3 forward = view.rotation * Vector3{0, 0, 1}, camUp = view.rotation * Vector3{0, 1, 0};
    Recorder sink;
    renderer->render(sink, view);
    ASSERT_EQ(sink.draws, 1);
    ASSERT_EQ(sink.mesh, &renderer->builtMesh());
    EXPECT_EQ(sink.material->shaderName(), "Particles/Alpha Blended");
    const Mesh& mesh = *sink.mesh;
    // Four particles make 4 x 4 corners and 4 x 6 indices, two triangles a quad.
    ASSERT_EQ(mesh.vertexCount(), 16u);
    ASSERT_EQ(mesh.indices(0).size(), 24u);
    std::vector<Particle> out;
    ps->getParticles(out);
    for (int q = 0; q < 4; ++q) {
        // Corners run from lower left to upper left, upper right and lower right, as the camera
        // sees them. So 0 to 1 is the up edge, 0 to 3 the right edge, and the middle of 0 and 2 is
        // the centre.
        const Vector3* c = &mesh.vertices()[static_cast<size_t>(q) * 4];
        Vector3 up = c[1] - c[0], right = c[3] - c[0];
        // getParticles gives positions in simulation space. The system stands at (1, 2, 3), so
        // they need the matrix before they compare with world-space vertices.
        expectNear((c[0] + c[2]) * 0.5f, ps->simulationToWorld().multiplyPoint(out[static_cast<size_t>(q)].position), 1e-3f);
        EXPECT_NEAR(up.magnitude(), 2, 1e-4f);
        EXPECT_NEAR(right.magnitude(), 2, 1e-4f);
        // Across the view, wound as the meshes' camera-facing quads are.
        expectNear(Vector3::cross(up, right).normalized(), -forward, 1e-3f);
        expectNear(up.normalized(), camUp, 1e-3f);
    }
    // Vertex 5 is a corner of the second quad: the bounds have to cover the corners, not just the
    // particle centres.
    EXPECT_TRUE(renderer->bounds().contains(mesh.vertices()[5]));

    // The same count again writes into the same storage.
    const Vector3* storage = mesh.vertices().data();
    uint64_t version = mesh.version();
    renderer->render(sink, view);
    EXPECT_EQ(mesh.vertices().data(), storage);
    // The version must rise though the storage stays, since the address alone does not show that
    // the contents were written again.
    EXPECT_GT(mesh.version(), version);

    // A particle turned by 90 degrees turns its quad clockwise as the camera sees it.
    ps->stop(true, ParticleStopBehavior::StopEmittingAndClear);
    // Rotation is a start value, taken at birth. The old particles are therefore cleared, and play
    // fires the burst at time 0 again with the new angle.
    ps->main.startRotation = 90;
    ps->play();
    frames(1);
    auto additive = std::make_shared<Material>("Particles/Additive");
    renderer->setSharedMaterial(additive);
    renderer->render(sink, view);
    EXPECT_EQ(sink.material, additive.get());
    const Vector3* c = mesh.vertices().data();
    // After a clockwise quarter turn the edge that pointed right points down.
    expectNear((c[3] - c[0]).normalized(), -camUp, 1e-3f);
}

TEST_F(Particles, StretchedQuadsTrailBehindTheirVelocity) {
    auto* ps = add([](ParticleSystem& p) {
        steadyRate(p, 0, 5);
        p.main.startSize = 1;
        p.main.startSpeed = 4;
        p.shape.shapeType = ParticleShapeType::Box;
        p.shape.boxSize = {0, 0, 0};  // everything leaves the origin along +Z
        p.emission.bursts = {{0, 1, 1, 0}};
    });
    auto* renderer = ps->gameObject()->addComponent<ParticleSystemRenderer>();
    renderer->setRenderMode(ParticleRenderMode::Stretch);
    renderer->setLengthScale(2);
    renderer->setSpeedScale(0.5f);
    frames(1);
    RenderView view;
    view.rotation = Quaternion::euler({0, 90, 0});  // looking along +X, across the motion
    view.position = {-10, 0, 0};
    Recorder sink;
    renderer->render(sink, view);
    const Vector3* c = renderer->builtMesh().vertices().data();
    // Corner 0 lies at the tail and corner 1 towards the motion, so this edge runs along the
    // velocity, +Z. The stretch changes its length alone; the width stays at the start size of 1.
    Vector3 along = c[1] - c[0];
    // size x length scale + speed x speed scale = 1 x 2 + 4 x 0.5
    EXPECT_NEAR(along.magnitude(), 4, 1e-3f);
    expectNear(along.normalized(), {0, 0, 1}, 1e-3f);
    EXPECT_NEAR((c[3] - c[0]).magnitude(), 1, 1e-3f);
    EXPECT_TRUE(renderer->bounds().contains(c[0]));
}

TEST_F(Particles, FlatUprightAndMeshParticles) {
    auto* ps = add([](ParticleSystem& p) {
        steadyRate(p, 0, 5);
        p.main.startSize = 2;
        p.main.startSpeed = 0;
        p.emission.bursts = {{0, 2, 1, 0}};
    });
    auto* renderer = ps->gameObject()->addComponent<ParticleSystemRenderer>();
    frames(1);
    RenderView view;
    // Pitched by 30 and turned by 40 degrees, so a quad that simply copied the camera's rotation
    // would miss the world axes expected below.
    view.rotation = Quaternion::euler({30, 40, 0});
    Recorder sink;

    renderer->setRenderMode(ParticleRenderMode::HorizontalBillboard);
    renderer->render(sink, view);
    const Vector3* c = renderer->builtMesh().vertices().data();
    // Wound as a billboard is, facing up (towards a camera above).
    expectNear(Vector3::cross(c[1] - c[0], c[3] - c[0]).normalized(), {0, 1, 0}, 1e-3f);

    renderer->setRenderMode(ParticleRenderMode::VerticalBillboard);
    renderer->render(sink, view);
    // Fetched again after the render, because a rebuild may move the vertices and leave the old
    // pointer dangling.
    c = renderer->builtMesh().vertices().data();
    expectNear((c[1] - c[0]).normalized(), {0, 1, 0}, 1e-3f);
    Vector3 facing = Vector3::cross(c[1] - c[0], c[3] - c[0]).normalized();
    // The camera's forward with its height removed: an upright quad turns about the Y axis towards
    // the camera but does not lean with its pitch.
    Vector3 flatForward =
        Vector3{(view.rotation * Vector3{0, 0, 1}).x, 0, (view.rotation * Vector3{0, 0, 1}).z}.normalized();
    expectNear(facing, -flatForward, 1e-3f);

    // A triangle a particle, scaled by its size and placed at it.
    auto triangle = std::make_shared<Mesh>("tri");
    // The first vertex is the mesh's own origin, so in the built mesh it has to land exactly on
    // the particle's position.
    ASSERT_TRUE(triangle->setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    const uint32_t tri[] = {0, 1, 2};
    ASSERT_TRUE(triangle->setTriangles(tri));
    renderer->setMesh(triangle);
    renderer->setRenderMode(ParticleRenderMode::Mesh);
    renderer->render(sink, view);
    const Mesh& built = renderer->builtMesh();
    // Two particles of three vertices each; the second copy's indices are shifted by 3.
    ASSERT_EQ(built.vertexCount(), 6u);
    EXPECT_EQ(built.indices(0), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    std::vector<Particle> out;
    ps->getParticles(out);
    // Vertex 3 opens the second particle's triangle. The system was not moved from the origin, so
    // positions compare without the matrix. The next vertex, (0, 1, 0) at size 2, lies 2 above it.
    expectNear(built.vertices()[3], out[1].position, 1e-3f);
    expectNear(built.vertices()[4], out[1].position + Vector3{0, 2, 0}, 1e-3f);

    // Back to quads: the triangle list takes the quad pattern again.
    renderer->setRenderMode(ParticleRenderMode::Billboard);
    // The reference built stays good through this render: the renderer refills one mesh and does
    // not replace it.
    renderer->render(sink, view);
    EXPECT_EQ(built.indices(0), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAndMovingEmitsByDistance) {
    auto setup = [](ParticleSimulationSpace space) {
        // The space is captured by value, because the returned lambda runs after setup has ended
        // and its parameter is gone.
        return [space](ParticleSystem& p) {
            steadyRate(p, 0, 5);
            p.main.startSpeed = 0;
            p.main.simulationSpace = space;
            p.emission.bursts = {{0, 1, 1, 0}};
            p.emission.rateOverDistance = 2;
        };
    };
    auto* world = add(setup(ParticleSimulationSpace::World));
    auto* local = add(setup(ParticleSimulationSpace::Local));
    frames(1);
    for (ParticleSystem* ps : {world, local}) ps->transform()->setPosition({5, 0, 0});
    frames(1);
    // Two a unit over five units, besides the burst.
    EXPECT_EQ(world->particleCount(), 11);
    EXPECT_EQ(local->particleCount(), 11);
    std::vector<Particle> out;
    world->getParticles(out);
    // Entry 0 is the burst's particle, born before the move. In world space it stays around the
    // origin; in local space its stored position does not change, and the matrix carries it to x =
    // 5.
    expectNear(world->simulationToWorld().multiplyPoint(out[0].position), {0, 0, 0}, 1.01f);
    local->getParticles(out);
    expectNear(local->simulationToWorld().multiplyPoint(out[0].position), {5, 0, 0}, 1.01f);
}

TEST(ParticleFields, TemplateFieldsSetModulesAndRefuseNonsense) {
    // Registration comes first: the lookup by name below depends on it.
    registerRenderTypes();
    Engine engine;
    auto* go = GameObject::create(engine.scene(), "Effect");
    auto* ps = go->addComponent<ParticleSystem>();
    const ComponentType* type = ComponentRegistry::instance().find("ParticleSystem");
    ASSERT_NE(type, nullptr);
    // Looks a field up by its dotted name and sets it on ps. EXPECT_NE does not end the lambda, so
    // the null check before the call is what keeps an unknown name from crashing the test.
    auto set = [&](const char* name, FieldValue v) {
        const FieldInfo* f = type->field(name);
        EXPECT_NE(f, nullptr) << name;
        return f && f->set(*ps, v);
    };
    // The number of values picks the mode: two make a random range, one would make a constant.
    EXPECT_TRUE(set("main.startLifetime", FieldList{1.0f, 2.0f}));
    EXPECT_EQ(ps->main.startLifetime.mode, ParticleCurveMode::TwoConstants);
    // A curve key begins with time and value, so these two keys fall from 1 at time 0 to 0 at time
    // 1.
    EXPECT_TRUE(set("sizeOverLifetime.size.curve", FieldList{Vector4{0, 1, 0, 0}, Vector4{1, 0, 0, 0}}));
    EXPECT_EQ(ps->sizeOverLifetime.size.mode, ParticleCurveMode::Curve);
    EXPECT_FLOAT_EQ(ps->sizeOverLifetime.size.evaluate(1, 0), 0);
    EXPECT_TRUE(set("colorOverLifetime.color.gradient", FieldList{Color{1, 1, 1, 1}, Color{1, 0, 0, 0}}));
    EXPECT_EQ(ps->colorOverLifetime.color.evaluate(1, 0), (Color{1, 0, 0, 0}));
    EXPECT_TRUE(set("emission.bursts", FieldList{Vector4{0.5f, 10, 2, 0.25f}}));
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].cycles, 2);
    EXPECT_TRUE(set("shape.shapeType", static_cast<int>(ParticleShapeType::Edge)));
    EXPECT_EQ(ps->shape.shapeType, ParticleShapeType::Edge);
    // Reading the field back gives both ends of the range, in the list form it was set with.
    EXPECT_EQ(std::get<FieldList>(type->field("main.startLifetime")->get(*ps).value).size(), 2u);

    struct Bad {
        const char* field;
        FieldValue value;
        const char* error;
    };
    const Bad bad[] = {
        {"main.duration", 0.0f, "ParticleSystem main.duration: 0 is not a number above 0"},
        {"main.maxParticles", -1, "ParticleSystem main.maxParticles: -1 is not in 0..1048576"},
        {"main.startSize", FieldList{},
         "ParticleSystem main.startSize: 0 numbers given; one (a constant) or two (a range) are expected"},
        {"main.startLifetime", FieldList{-1.0f}, "ParticleSystem main.startLifetime: -1 is not a number of 0 or more"},
        {"shape.shapeType", 6, "ParticleSystem shape.shapeType: 6 is not one of 0..5"},
        {"emission.bursts", FieldList{Vector4{0, 1.5f, 1, 0}},
         "ParticleSystem emission.bursts: (0, 1.5, 1, 0) is not a burst: a time of 0 or more, whole counts of "
         "particles and "
         "cycles, an interval of 0 or more"},
    };
    for (const Bad& b : bad) {
        // A capture for each case, so a message from an earlier case cannot satisfy a later one.
        LogCapture log;
        set(b.field, b.value);
        EXPECT_TRUE(log.contains(LogLevel::Error, b.error)) << b.field;
    }
    // The refused values changed nothing: duration and maxParticles keep their defaults, and the
    // burst and the lifetime range set above remain. Had the single -1 been taken, the mode would
    // no longer be TwoConstants.
    EXPECT_FLOAT_EQ(ps->main.duration, 5);
    EXPECT_EQ(ps->main.maxParticles, 1000);
    EXPECT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->main.startLifetime.mode, ParticleCurveMode::TwoConstants);

    const ComponentType* rtype = ComponentRegistry::instance().find("ParticleSystemRenderer");
    ASSERT_NE(rtype, nullptr);
    auto* renderer = go->addComponent<ParticleSystemRenderer>();
    EXPECT_TRUE(rtype->field("renderMode")->set(*renderer, 1));
    EXPECT_EQ(renderer->renderMode(), ParticleRenderMode::Stretch);
    EXPECT_NE(rtype->field("sortingOrder"), nullptr);
}

TEST(ParticleFields, AnEffectFromATemplatePlaysAsItsFieldsSay) {
    registerRenderTypes();
    Engine engine;
    engine.time().setFixedFrameDelta(kFrame);
    auto parsed = ObjectTemplate::parse(R"({"name": "Sparks", "components": [
        {"type": "ParticleSystem", "fields": {
            "main.startLifetime": [1, 3], "main.startLifetime.curve": [[0, 1, 0, 0], [1, 2, 0, 0]],
            "main.startLifetime.curveMin": [[0, 0.5, 0, 0]], "main.maxParticles": 40,
            "emission.rateOverTime": [0], "emission.bursts": [[0, 25, 2, 0.1]],
            "main.startColor.gradient": [[1, 0, 0, 1], [0, 0, 1, 1]]}},
        {"type": "ParticleSystemRenderer", "fields": {"renderMode": 3, "lengthScale": 1.5}}]})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    GameObject* go = parsed.value->instantiate(engine.scene());
    auto* ps = go->getComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->main.startLifetime.mode, ParticleCurveMode::TwoCurves);
    // The second argument chooses between the curves: 0 gives the lower one, 0.5 throughout, and 1
    // the upper one, which has risen to 2 at time 1.
    EXPECT_FLOAT_EQ(ps->main.startLifetime.evaluate(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(ps->main.startLifetime.evaluate(1, 1), 2);
    EXPECT_EQ(ps->main.startColor.mode, ParticleGradientMode::Gradient);
    EXPECT_TRUE(ps->isPlaying());
    // Ten frames are 0.2 s, past the bursts at 0 and 0.1 s. The shortest possible life is 0.5 s,
    // so none has died and the count shows the cap alone.
    for (int i = 0; i < 10; ++i) engine.runFrame(kFrame);
    EXPECT_EQ(ps->particleCount(), 40);  // two bursts of 25, held to 40
    EXPECT_EQ(go->getComponent<ParticleSystemRenderer>()->renderMode(), ParticleRenderMode::VerticalBillboard);
}

}  // namespace
