// Sound for scripts: clips made by a script with their two callbacks, sources driven from Lua
// frame by frame on the null sink, and the listener's master volume and pause.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/bindings/AudioBindings.h"
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

namespace {

// Runs scripts against a whole engine on the null sink, where sound moves on only when a test runs
// a frame. Members are built in the order declared and destroyed in reverse: log_ captures from
// the start, audio_ is given an engine_ that already exists, and lua_ goes before the engine and
// the audio system.
class AudioLuaTest : public ::testing::Test {
protected:
    AudioLuaTest() : audio_(engine_, engine::AudioSystem::Output::Null) {
        engine::BindingRegistry registry;
        engine::addEngineBindings(registry);
        engine::addAudioBindings(registry);
        // Both sets of bindings have to be in the registry by now, since this call passes them on
        // to the Lua state before it starts.
        registry.registerAll(lua_);
        lua_.start();
    }
    // The listener's pause and volume are static, so without this a test that changes them would
    // leave later tests in the process paused or quiet.
    ~AudioLuaTest() override {
        engine::AudioListener::setPause(false);
        engine::AudioListener::setVolume(1);
    }
    // Lua shows a chunk name that begins with "=" as it stands, without the sign, so script errors
    // read "test:" and a line number.
    void run(const std::string& code) { lua_.doString(code, "=test"); }
    template <class T>
    T eval(const std::string& expression) {
        return testsupport::eval<T>(lua_, expression);
    }

    engine::LogCapture log_;
    engine::Engine engine_;
    engine::AudioSystem audio_;
    engine::LuaState lua_;
};

}  // namespace

TEST_F(AudioLuaTest, ScriptClipsAreFilledByTheirReaderAndPlayOnASource) {
    run(R"(
        seeks = {}
        filled = 0
        clip = Engine.AudioClip.Create("beep", 2400, 1, 24000, false,
            function(data)
                for i = 1, #data do data[i] = 0.5 end
                filled = filled + #data
            end,
            function(position) seeks[#seeks + 1] = position end)
        source = Engine.GameObject.New("Speaker"):addComponent("AudioSource")
        source.clip = clip
        source.volume = 0.5
        source:play()
    )");
    // The clip is not streamed, so Create has run the reader over all 2400 samples, and the
    // position callback once, before any frame.
    EXPECT_EQ(eval<int>("filled"), 2400);
    EXPECT_EQ(eval<int>("#seeks"), 1);
    EXPECT_EQ(eval<std::string>("clip.name"), "beep");
    // 2400 samples at 24000 Hz are 0.1 s.
    EXPECT_FLOAT_EQ(eval<float>("clip.length"), 0.1f);
    EXPECT_EQ(eval<int>("clip.samples"), 2400);
    EXPECT_EQ(eval<int>("clip.frequency"), 24000);
    EXPECT_TRUE(eval<bool>("source.isPlaying"));
    engine_.runFrame(0.05f);
    EXPECT_NEAR(eval<float>("source.time"), 0.05f, 1.5 / 48000);
    run("source:pause()");
    engine_.runFrame(0.05f);
    EXPECT_NEAR(eval<float>("source.time"), 0.05f, 1.5 / 48000);
    // The source's own pause is lifted while the listener's is set in the same chunk, so time can
    // stand still in the next frame only because of the listener.
    run("source:unPause(); Engine.AudioListener.pause = true");
    engine_.runFrame(0.05f);
    EXPECT_NEAR(eval<float>("source.time"), 0.05f, 1.5 / 48000);
    EXPECT_TRUE(eval<bool>("Engine.AudioListener.pause"));
    run("Engine.AudioListener.pause = false");
    // 0.05 s had played before the pauses; 0.06 s more makes 0.11 s, past the clip's 0.1 s.
    engine_.runFrame(0.06f);
    EXPECT_FALSE(eval<bool>("source.isPlaying"));
}

TEST_F(AudioLuaTest, SourcesHaveTheirSettingsOneShotsAndDelayedPlay) {
    run(R"(
        clip = Engine.AudioClip.Create("tick", 4800, 2, 48000, false, function(data) end)
        source = Engine.GameObject.New("Speaker"):addComponent("AudioSource")
        source.clip = clip
        source.loop = true
        source.pitch = 5
        source.spatialBlend = 0.5
        source.priority = 300
        source.mute = true
        source.playOnAwake = false
        Engine.AudioListener.volume = 0.25
        source:playDelayed(0.02)
        source:playOneShot(clip, 0.5)
    )");
    EXPECT_TRUE(eval<bool>("source.loop"));
    EXPECT_FLOAT_EQ(eval<float>("source.pitch"), 3.0f);  // kept within 0..3
    EXPECT_FLOAT_EQ(eval<float>("source.spatialBlend"), 0.5f);
    // 300 was asked for; the priority stops at 256.
    EXPECT_EQ(eval<int>("source.priority"), 256);
    EXPECT_TRUE(eval<bool>("source.mute"));
    EXPECT_FALSE(eval<bool>("source.playOnAwake"));
    EXPECT_FLOAT_EQ(eval<float>("Engine.AudioListener.volume"), 0.25f);
    // The delayed play holds a voice while it still waits, and the one-shot holds the second.
    EXPECT_EQ(audio_.playingVoices(), 2);
    EXPECT_FLOAT_EQ(eval<float>("source.time"), 0.0f);
    // One stop ends the waiting voice and the one-shot too, with no frame needed in between.
    run("source:stop()");
    EXPECT_EQ(audio_.playingVoices(), 0);
    EXPECT_FALSE(eval<bool>("source.isPlaying"));
}

TEST_F(AudioLuaTest, ScriptErrorsAndBadArgumentsAreReportedNotFatal) {
    // An error inside the reader goes to the log and not to the caller, so Create still returns a
    // clip of the full length.
    run(R"(
        clip = Engine.AudioClip.Create("bad", 100, 1, 8000, false, function(data) error("no samples today") end)
    )");
    EXPECT_TRUE(log_.containsSubstring("no samples today"));
    EXPECT_EQ(eval<int>("clip.samples"), 100);  // silent, but there
    // Unlike an error in the reader, a bad argument is raised in the calling script, and the
    // message names the value that was refused.
    const std::string error = testsupport::errorOf(lua_, "Engine.AudioClip.Create('x', 10, 3, 8000, false)");
    EXPECT_NE(error.find("3 channels"), std::string::npos) << error;
    const std::string noClip =
        testsupport::errorOf(lua_, "Engine.GameObject.New('s'):addComponent('AudioSource'):playOneShot(nil)");
    EXPECT_NE(noClip.find("a clip is required"), std::string::npos) << noClip;
}
