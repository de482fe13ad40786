// Particle systems and their renderers from scripts: playing, stopping, pausing and simulating,
// the main settings, the enumerations, and bad values refused with their reason.
#include "RenderLuaFixture.h"

namespace rendertest {
namespace {

class ParticlesLuaTest : public RenderLuaTest {
protected:
    ParticlesLuaTest() {
        engine_.time().setFixedFrameDelta(0.02f);
        run(R"(
            fx = Engine.GameObject.New("Fx")
            fx:setActive(false)
            ps = fx:addComponent("ParticleSystem")
            ps.emissionRate = 50
            ps.startLifetime = 2
            ps.duration = 1
            ps.maxParticles = 500
            renderer = fx:addComponent("ParticleSystemRenderer")
            fx:setActive(true)
        )");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_.runFrame(0.02f);
    }
};

TEST_F(ParticlesLuaTest, PlayStopPauseAndSimulate) {
    EXPECT_TRUE(eval<bool>("ps.isPlaying"));
    // One second at 50/s gives 50 particles. Simulating leaves the system paused, yet alive,
    // because it still holds particles.
    run("ps:simulate(1)");
    EXPECT_EQ(eval<int>("ps.particleCount"), 50);
    EXPECT_TRUE(eval<bool>("ps.isPaused and ps:isAlive()"));
    run("ps:play(); ps.playbackSpeed = 2");
    // 5 frames x 0.02 s x speed 2 x 50/s = 10 births on top of the 50. The life of 2 s has not run
    // out for any of them.
    frames(5);
    EXPECT_EQ(eval<int>("ps.particleCount"), 60);
    EXPECT_DOUBLE_EQ(eval<double>("ps.playbackSpeed"), 2);
    run("ps:stop()");
    EXPECT_TRUE(eval<bool>("ps.isStopped and ps.particleCount == 60"));
    run("ps:stop(true, Engine.ParticleSystemStopBehavior.StopEmittingAndClear)");
    EXPECT_FALSE(eval<bool>("ps:isAlive()"));
    // Clearing removes the particles but does not change the state: the system stays paused, with
    // a count of 0.
    run("ps:play(); ps:pause(); ps:clear()");
    EXPECT_TRUE(eval<bool>("ps.isPaused and ps.particleCount == 0"));

    run("ps.simulationSpace = Engine.ParticleSystemSimulationSpace.World");
    // Scripts see the enumerations as plain numbers, so World reads back as 1.
    EXPECT_EQ(eval<int>("ps.simulationSpace"), 1);
    run("renderer.renderMode = Engine.ParticleSystemRenderMode.Stretch; renderer.lengthScale = 3");
    EXPECT_EQ(eval<int>("renderer.renderMode"), 1);
    EXPECT_DOUBLE_EQ(eval<double>("renderer.lengthScale"), 3);
    // The renderer's base members: its own material and its sorting.
    run("renderer.sortingOrder = 4");
    EXPECT_EQ(eval<int>("renderer.sortingOrder"), 4);
    EXPECT_TRUE(eval<bool>("renderer.gameObject == fx"));
}

TEST_F(ParticlesLuaTest, BadValuesAreRefusedWithTheirReason) {
    // Each pair is a script and the error it must raise. The last four cases cover method
    // arguments and enumeration numbers as well as plain settings.
    expectErrors({
        {"ps.maxParticles = -1", "ParticleSystem.maxParticles: the particle limit must be in 0..1048576, got -1"},
        {"ps.duration = 0", "ParticleSystem.duration: the duration must be a finite number of seconds above 0"},
        {"ps:simulate(-1)", "ParticleSystem.simulate: the time to simulate must be a finite number of at least 0"},
        {"ps:stop(true, 5)", "ParticleSystem.stop: no ParticleSystemStopBehavior 5"},
        {"ps.simulationSpace = 2", "ParticleSystem.simulationSpace: no ParticleSystemSimulationSpace 2"},
        {"renderer.renderMode = 9", "ParticleSystemRenderer.renderMode: no ParticleSystemRenderMode 9"},
    });
    // A refused assignment must leave the old value: these are the fixture's 500 and 1.
    EXPECT_EQ(eval<int>("ps.maxParticles"), 500);
    EXPECT_DOUBLE_EQ(eval<double>("ps.duration"), 1);
}

}  // namespace
}  // namespace rendertest
