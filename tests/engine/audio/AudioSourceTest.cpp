// Sources on the null sink, frame by frame: playing state and times, stop, pause, loop, delay,
// one-shots, priorities, the listener's pause and 3-D gains; streamed script clips read on the
// main thread ahead of playback.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Files.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace engine;

namespace {

// Frame times are floats: a time is right to within one output frame.
constexpr double kOneFrame = 1.5 / 48000;

// 0.1 s at the output rate, at half scale.
std::shared_ptr<AudioClip> tenthOfASecond(std::string name = "tenth") {
    return std::make_shared<AudioClip>(std::move(name), PcmData{1, 48000, std::vector<float>(4800, 0.5f)});
}

// One speaker with a 0.1 s clip on the null sink. Sound advances by the frame time passed to the
// engine and not by the clock, so each test can work out the exact time to expect. The object is
// made in the engine's scene, and the raw pointers are used only while engine_ lives.
class AudioSourceTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;  // 960 output frames
    AudioSourceTest() : audio_(engine_, AudioSystem::Output::Null) {
        object_ = GameObject::create(engine_.scene(), "speaker");
        source_ = object_->addComponent<AudioSource>();
        source_->setClip(tenthOfASecond());
    }
    // The listener's pause is static and would hold the sound of the tests that follow.
    ~AudioSourceTest() override { AudioListener::setPause(false); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_.runFrame(kFrame);
    }

    Engine engine_;
    AudioSystem audio_;
    GameObject* object_;
    AudioSource* source_;
};

}  // namespace

TEST_F(AudioSourceTest, PlaysForTheClipsLengthWithTimeFollowingRealFrameTime) {
    EXPECT_FALSE(source_->isPlaying());
    source_->play();
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_FLOAT_EQ(source_->time(), 0.0f);
    engine_.time().setTimeScale(0.5f);  // sound runs by real time, not game time
    frames(2);
    // Two frames of 0.02 s. At half time scale the game clock would have moved only 0.02 s.
    EXPECT_NEAR(source_->time(), 0.04f, kOneFrame);
    frames(2);
    EXPECT_TRUE(source_->isPlaying());
    frames(2);  // 0.12 s: past the end
    EXPECT_FALSE(source_->isPlaying());
    // Once a source has ended, its time reads 0 and not the clip's length.
    EXPECT_FLOAT_EQ(source_->time(), 0.0f);
    EXPECT_EQ(audio_.playingVoices(), 0);
}

TEST_F(AudioSourceTest, PauseHoldsTimeStopEndsItAndLoopsWrap) {
    source_->play();
    frames(2);
    source_->pause();
    frames(3);
    // A paused source still counts as playing; only stop or the end of the clip changes that.
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.04f, kOneFrame);
    source_->unPause();
    frames(1);
    EXPECT_NEAR(source_->time(), 0.06f, kOneFrame);
    source_->stop();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_FLOAT_EQ(source_->time(), 0.0f);

    source_->setLoop(true);
    source_->play();
    // 7 * 0.02 = 0.14 s, which is once round the 0.1 s clip and 0.04 s into the next round.
    frames(7);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.04f, kOneFrame);
    // Moving the time of a running loop keeps it looping: 0.09 + 0.02 = 0.11 s wraps to 0.01 s.
    source_->setTime(0.09f);
    frames(1);
    EXPECT_NEAR(source_->time(), 0.01f, kOneFrame);
}

TEST_F(AudioSourceTest, DelayedPlayWaitsAndTheListenersPauseHoldsEverything) {
    // The delay outlasts the first two frames (0.04 s), during which the source already counts as
    // playing but its time stays at 0. After four frames, 0.08 - 0.05 = 0.03 s of the clip has
    // played.
    source_->play(0.05);
    frames(2);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_FLOAT_EQ(source_->time(), 0.0f);
    frames(2);
    EXPECT_NEAR(source_->time(), 0.03f, kOneFrame);
    AudioListener::setPause(true);
    frames(10);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.03f, kOneFrame);
    AudioListener::setPause(false);
    frames(1);
    EXPECT_NEAR(source_->time(), 0.05f, kOneFrame);
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndStopWithTheSource) {
    source_->setLoop(true);
    source_->play();
    source_->playOneShot(tenthOfASecond("shot"), 0.5f);
    source_->playOneShot(tenthOfASecond("shot"), 0.5f);
    frames(1);
    EXPECT_EQ(audio_.playingVoices(), 3);
    EXPECT_NEAR(source_->time(), 0.02f, kOneFrame);  // the one-shots leave the source's own clip alone
    // Six frames since the start make 0.12 s, past the one-shots' 0.1 s.
    frames(5);
    EXPECT_EQ(audio_.playingVoices(), 1);  // the one-shots ended, the loop goes on
    source_->playOneShot(tenthOfASecond("shot"));
    // The stop follows the new one-shot with no frame between them, so it has to end a voice that
    // has not yet played a sample.
    source_->stop();
    EXPECT_EQ(audio_.playingVoices(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    GameObject* other = GameObject::create(engine_.scene(), "jukebox");
    // Made inactive before the source is added, so that nothing can start until the clip is set.
    // Play-on-awake is not set here, so the test relies on its being on by default.
    other->setActive(false);
    auto* jukebox = other->addComponent<AudioSource>();
    jukebox->setClip(tenthOfASecond());
    EXPECT_FALSE(jukebox->isPlaying());
    other->setActive(true);
    // Activating the object starts the sound at once, without waiting for a frame.
    EXPECT_TRUE(jukebox->isPlaying());
    other->setActive(false);
    EXPECT_FALSE(jukebox->isPlaying());
}

// Drives an AudioSystem with two voices directly, without an engine, so time moves only through
// update(). A lower number means a more important voice.
TEST(AudioSystem, TheLeastImportantVoiceGivesWayWhenAllAreBusy) {
    AudioSystem audio(2);
    VoiceStart start{tenthOfASecond()};
    start.priority = 128;
    const VoiceHandle a = audio.start(start);
    start.priority = 200;
    const VoiceHandle b = audio.start(start);
    start.priority = 250;
    // The refused start gives back a handle that tests false, and both running voices keep their
    // places.
    EXPECT_FALSE(audio.start(start));  // less important than both: not played
    start.priority = 10;
    // Priority 10 needs a voice, and of 128 and 200 the larger number is the less important, so b
    // is cut off and a plays on.
    const VoiceHandle c = audio.start(start);
    ASSERT_TRUE(c);
    EXPECT_TRUE(audio.isPlaying(a));
    EXPECT_FALSE(audio.isPlaying(b));
    EXPECT_TRUE(audio.isPlaying(c));
    // 0.2 s is past the end of the 0.1 s clips, so both voices finish in this single update.
    audio.update(0.2);
    EXPECT_EQ(audio.playingVoices(), 0);
    EXPECT_TRUE(audio.start(start));  // ended voices are free again
}

TEST_F(AudioSourceTest, SpatialBlendAttenuatesByDistanceAndPansByDirection) {
    GameObject* ears = GameObject::create(engine_.scene(), "ears");
    ears->addComponent<AudioListener>();
    // Turning the listener around tells its own right from the world's: a pan taken straight from
    // world X would put the sound at -2 in the wrong ear.
    ears->transform()->setEulerAngles({0, 180, 0});  // facing -Z: its right is -X
    struct Case {
        Vector3 at;
        float blend;
        float left, right;
    };
    // The gain falls as minDistance / distance: 1 / 4 = 0.25 at four units and 1 / 2 = 0.5 at two.
    // A blend of 0.5 takes half of the flat gain and half of the 3-D one: 0.5 * 1 + 0.5 * 0.25 =
    // 0.625. Beyond the maximum of 10 the gain stays at 1 / 10.
    const Case cases[] = {
        {{0, 0, 4}, 1.0f, 0.25f, 0.25f},    // ahead, 4 x minDistance away
        {{0, 0, 0.5f}, 1.0f, 1.0f, 1.0f},   // within minDistance: full volume
        {{-2, 0, 0}, 1.0f, 0.0f, 0.5f},     // to the listener's right
        {{0, 0, 4}, 0.5f, 0.625f, 0.625f},  // half 2-D, half 3-D
        {{0, 0, 100}, 1.0f, 0.1f, 0.1f},    // held at its maxDistance (10) value
        {{2, 0, 0}, 0.0f, 1.0f, 1.0f},      // 2-D: position does not matter
    };
    source_->setMaxDistance(10);
    for (const Case& c : cases) {
        object_->transform()->setPosition(c.at);
        source_->setSpatialBlend(c.blend);
        float left, right;
        source_->gains(1, left, right);
        EXPECT_NEAR(left, c.left, 1e-5) << c.at.x << "," << c.at.z << " blend " << c.blend;
        EXPECT_NEAR(right, c.right, 1e-5) << c.at.x << "," << c.at.z << " blend " << c.blend;
    }
    // With the blend at 0, only volume, pan and the listener count: 0.8 * 0.5 = 0.4 on the left. A
    // pan of -0.5 leaves the left side whole and halves the right to 0.2.
    source_->setSpatialBlend(0);
    source_->setPanStereo(-0.5f);
    source_->setVolume(0.8f);
    AudioListener::setVolume(0.5f);
    float left, right;
    source_->gains(1, left, right);
    EXPECT_NEAR(left, 0.4f, 1e-6);
    EXPECT_NEAR(right, 0.2f, 1e-6);
    source_->setMute(true);
    source_->gains(1, left, right);
    EXPECT_EQ(left + right, 0.0f);
    // The fixture's destructor restores only the pause, so the static volume has to be put back
    // here.
    AudioListener::setVolume(1);
}

TEST_F(AudioSourceTest, StreamedScriptClipsAreReadAheadOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    int calls = 0, offThread = 0;
    std::vector<int> seeks;
    // The reader's place in the clip, which the position callback moves. With one channel, samples
    // and frames count alike, so a frame number can be stored as it is.
    size_t next = 0;
    auto clip = AudioClip::create(
        "made", 48000, 1, 48000, true,
        [&](std::span<float> samples) {
            ++calls;
            offThread += std::this_thread::get_id() != mainThread;
            for (float& s : samples) s = float(next++ % 100) / 100.0f;
        },
        [&](int frame) {
            seeks.push_back(frame);
            next = size_t(frame);
        });
    EXPECT_EQ(calls, 0);  // a streamed clip is read as playback needs it
    source_->setClip(clip);
    source_->play();
    EXPECT_GT(calls, 0);  // read ahead before the first sample plays
    frames(10);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.2f, kOneFrame);
    // The reader must have delivered at least what was heard: 0.2 s is 9600 samples.
    EXPECT_GE(next, size_t(0.2 * 48000));
    source_->setTime(0.5f);
    // Play asks for position 0 and setTime for 0.5 * 48000 = 24000. The callback has run by the
    // time setTime returns, as no frame lies in between.
    EXPECT_EQ(seeks, (std::vector<int>{0, 24000}));
    frames(1);
    EXPECT_NEAR(source_->time(), 0.52f, kOneFrame);
    GameObject* other = GameObject::create(engine_.scene(), "echo");
    auto* echo = other->addComponent<AudioSource>();
    echo->setClip(clip);
    echo->play();  // one reader, one voice: the new play takes the clip over
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_TRUE(echo->isPlaying());
    // 60 frames are 1.2 s, enough to finish the one-second clip from its start.
    frames(60);
    EXPECT_FALSE(echo->isPlaying());
    EXPECT_EQ(offThread, 0);
}

TEST_F(AudioSourceTest, LongOggClipsAreDecodedAsTheyPlay) {
    const std::string bytes = files::readBytes(QM_TEST_DATA_DIR "/engine/audio/tone.ogg");
    const float before = AudioClip::streamAboveSeconds();
    // The limit is static and counts while the clip is loaded. It is put back straight after the
    // load, ahead of the assertion, which would leave the test early and keep the low limit for
    // others.
    AudioClip::setStreamAboveSeconds(0.2f);  // the 0.5 s fixture counts as long
    auto clip =
        AudioClip::loadFromMemory(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "tone");
    AudioClip::setStreamAboveSeconds(before);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streamed());
    EXPECT_EQ(clip->frames(), 11025);
    std::string error;
    // Decoding the whole file in one go gives the reference for the streamed reads.
    const auto whole = decodeOggVorbis(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
    ASSERT_TRUE(whole);
    std::vector<float> piece(3000);
    // The samples must match exactly from frame 5000 on, so a seek has to land on the very frame
    // asked for and not just on the start of a page nearby.
    clip->seekStream(5000);
    clip->readStream(piece);
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), whole->samples.begin() + 5000));
    source_->setClip(clip);
    // The reads above left the stream at frame 8000, so playing has to find its own way back to
    // the beginning.
    source_->play();
    frames(10);
    EXPECT_NEAR(source_->time(), 0.2f, kOneFrame);
    source_->setTime(0.1f);  // a seek decodes from there
    frames(1);
    EXPECT_NEAR(source_->time(), 0.12f, kOneFrame);
    // Another 0.4 s on top of 0.12 s passes the end at 0.5 s.
    frames(20);
    EXPECT_FALSE(source_->isPlaying());
}

TEST(AudioSystem, AVoiceNotYetTakenByTheMixerIsAtItsStartNotWhereTheSlotsLastVoiceWas) {
    // A single voice forces the second start into the slot that the first one used.
    AudioSystem audio(1);
    const VoiceHandle first = audio.start({tenthOfASecond()});
    audio.update(0.05);
    EXPECT_NEAR(audio.time(first), 0.05, kOneFrame);
    audio.stop(first);
    const VoiceHandle second = audio.start({tenthOfASecond()});  // the same slot, before any mixing
    EXPECT_EQ(second.slot, first.slot);
    // No update has run since the second start, so the time must not be the 0.05 s that the
    // stopped voice had reached in this slot. An exact 0 is expected, since nothing has been
    // mixed.
    EXPECT_EQ(audio.time(second), 0.0);
}
