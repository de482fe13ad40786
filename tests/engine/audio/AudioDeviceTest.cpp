// The sound card's path, through SDL's dummy driver (a real callback thread, no sound card):
// voices play and end on it while script clips are still read on the main thread only; and a
// device that does not open leaves the null sink, said once.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace engine;
using namespace std::chrono_literals;

TEST(AudioDevice, PlaysOnTheCallbackThreadWhileScriptClipsAreReadOnTheMainThread) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture log;
    Engine engine;
    AudioSystem audio(engine, AudioSystem::Output::Device);
    GameObject* object = GameObject::create(engine.scene(), "speaker");
    auto* source = object->addComponent<AudioSource>();
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> offThread{0};
    int calls = 0;
    source->setClip(AudioClip::create(
        "made", 4800, 2, 48000, true,
        [&](std::span<float> samples) {
            ++calls;
            offThread += std::this_thread::get_id() != mainThread;
            std::fill(samples.begin(), samples.end(), 0.25f);
        },
        [&](int) { offThread += std::this_thread::get_id() != mainThread; }));
    source->play();
    ASSERT_TRUE(audio.usesDevice()) << "the dummy driver should open";
    // The callback thread plays 0.1 s; the main thread keeps filling and checking.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (source->isPlaying() && std::chrono::steady_clock::now() < deadline) {
        engine.runFrame(0.01f);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(source->isPlaying());
    EXPECT_GT(calls, 0);
    EXPECT_EQ(offThread.load(), 0);
    EXPECT_FALSE(log.containsSubstring("no audio device"));
}

TEST(AudioDevice, ADeviceThatDoesNotOpenLeavesTheNullSinkWithOneLogLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    Engine engine;
    AudioSystem audio(engine, AudioSystem::Output::Device);
    GameObject* object = GameObject::create(engine.scene(), "speaker");
    auto* source = object->addComponent<AudioSource>();
    source->setClip(std::make_shared<AudioClip>("tenth", PcmData{1, 48000, std::vector<float>(4800, 0.5f)}));
    source->play();
    source->play();
    EXPECT_FALSE(audio.usesDevice());
    int told = 0;
    for (const LogLine& line : log.lines()) told += line.text.find("no audio device") != std::string::npos;
    EXPECT_EQ(told, 1);
    engine.runFrame(0.05f);
    EXPECT_NEAR(source->time(), 0.05f, 1.5 / 48000);  // time goes on as it would with a device
    ::unsetenv("SDL_AUDIODRIVER");
}
