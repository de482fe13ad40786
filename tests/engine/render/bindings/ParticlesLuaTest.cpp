// Particle systems and their renderers as scripts see them, over a real engine.
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testsupport::errorOf;
using testsupport::eval;

// Both tests work on one active particle system and its renderer, reached from scripts as ps and
// renderer.
class ParticlesLua : public ::testing::Test {
protected:
    ParticlesLua() {
        registerRenderTypes();
        // Frames advance by exactly 0.02 s, so an emission rate of 50 gives one particle a frame
        // at normal speed and counts can be compared exactly.
        engine_.time().setFixedFrameDelta(0.02f);
        BindingRegistry registry;
        addEngineBindings(registry);
        addRenderBindings(registry);
        registry.registerAll(lua_);
        lua_.start();
        // The object stays inactive until both components are set up, so the system begins with
        // these values. The names are Lua globals because later chunks have to read them.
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
    void run(const std::string& code) { lua_.doString(code, "=test"); }

    // Declared before lua_, so the engine is destroyed after the Lua state whose scripts refer to
    // its objects.
    Engine engine_;
    LuaState lua_;
};

TEST_F(ParticlesLua, PlayStopPauseAndSimulateFromScripts) {
    EXPECT_TRUE(eval<bool>(lua_, "ps.isPlaying"));
    // One second at 50 a second gives 50 particles. simulate() leaves the system paused, so play()
    // has to come before the frames below.
    run("ps:simulate(1)");
    EXPECT_EQ(eval<int>(lua_, "ps.particleCount"), 50);
    EXPECT_TRUE(eval<bool>(lua_, "ps.isPaused and ps:isAlive()"));
    run("ps:play(); ps.playbackSpeed = 2");
    // Five frames of 0.02 s at double speed are 0.2 s of particle time, which adds 10 to the 50.
    // The oldest particle is then 1.2 s old, under the 2 s lifetime, so none has expired.
    for (int i = 0; i < 5; ++i) engine_.runFrame(0.02f);
    EXPECT_EQ(eval<int>(lua_, "ps.particleCount"), 60);
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "ps.playbackSpeed"), 2);
    // A plain stop() ends emission but keeps the 60 living particles; clearing them takes the
    // second argument used next.
    run("ps:stop()");
    EXPECT_TRUE(eval<bool>(lua_, "ps.isStopped and ps.particleCount == 60"));
    run("ps:stop(true, Engine.ParticleSystem.StopEmittingAndClear)");
    EXPECT_FALSE(eval<bool>(lua_, "ps:isAlive()"));
    run("ps:play(); ps:pause(); ps:clear()");
    EXPECT_TRUE(eval<bool>(lua_, "ps.isPaused and ps.particleCount == 0"));

    run("renderer.renderMode = Engine.ParticleSystemRenderer.Stretch; renderer.lengthScale = 3");
    EXPECT_EQ(eval<int>(lua_, "renderer.renderMode"), 1);
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "renderer.lengthScale"), 3);
}

TEST_F(ParticlesLua, BadValuesAreRefusedWithTheirReason) {
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"ps.maxParticles = -1", "ParticleSystem.maxParticles: the particle limit must be in 0..1048576, got -1"},
        {"ps.duration = 0", "ParticleSystem.duration: the duration must be a finite number of seconds above 0"},
        {"ps:simulate(-1)", "ParticleSystem.simulate: the time to simulate must be a finite number of at least 0"},
        {"ps:stop(true, 5)", "ParticleSystem.stop: the stop behaviour is ParticleSystem.StopEmitting or "
                             "ParticleSystem.StopEmittingAndClear, got 5"},
        {"renderer.renderMode = 9", "ParticleSystemRenderer.renderMode: the render mode is one of"},
    };
    for (const Case& c : cases) {
        std::string error = errorOf(lua_, c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    // A refused assignment leaves the old value in place, here the ones the fixture set.
    EXPECT_EQ(eval<int>(lua_, "ps.maxParticles"), 500);
    EXPECT_DOUBLE_EQ(eval<double>(lua_, "ps.duration"), 1);
}

}  // namespace
}  // namespace engine
