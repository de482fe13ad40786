// The mixer renders known clips into a buffer: the samples that come out at each pitch, gain,
// rate, loop and delay.
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <vector>

using engine::AudioMixer;
using engine::MixerCommand;

namespace {

// Neighbours differ by 0.1, so an output value shows which position in the clip it was read from.
// The vector lives as long as the program, so commands may point into it.
const std::vector<float> kRamp = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};

// The command only borrows the samples: the vector passed in has to outlive the mixer's use of
// them. Generation 1 can be told from the 0 that finishedGeneration gives while nothing in the
// slot has ended.
MixerCommand startOf(const std::vector<float>& samples, int channels, int rate = 48000) {
    MixerCommand c;
    c.kind = MixerCommand::Kind::Start;
    c.slot = 0;
    c.generation = 1;
    c.samples = samples.data();
    // Frames, not samples: four stereo samples make two frames.
    c.frames = uint32_t(samples.size() / size_t(channels));
    c.channels = uint8_t(channels);
    c.clipRate = rate;
    return c;
}

// The output is interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 *
// i + 1.
std::vector<float> render(AudioMixer& mixer, size_t frames) {
    std::vector<float> out(frames * 2, -9.0f);  // render() must overwrite, not add to, what is there
    mixer.render(out.data(), frames);
    return out;
}

}  // namespace

TEST(AudioMixer, PlaysAClipAtItsOwnRateScaledByItsGainsThenEnds) {
    AudioMixer mixer(48000, 4);
    MixerCommand c = startOf(kRamp, 1);
    c.left = 0.5f;
    c.right = 0.25f;
    ASSERT_TRUE(mixer.submit(c));
    const std::vector<float> out = render(mixer, 10);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], kRamp[i] * 0.5f) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], kRamp[i] * 0.25f) << i;
    }
    // The clip has 8 frames and 10 were rendered. Index 16 is the left sample of frame 8 and 19
    // the right of frame 9, so the rest of the buffer is silence and not the -9 put there.
    EXPECT_EQ(out[16], 0.0f);
    EXPECT_EQ(out[19], 0.0f);
    EXPECT_EQ(mixer.finishedGeneration(0), 1u);
    EXPECT_EQ(mixer.commandsDone(), 1u);
}

TEST(AudioMixer, PitchAndClipRateResampleWithLinearInterpolation) {
    struct Case {
        float pitch;
        int clipRate;
        std::vector<float> left;  // expected first frames, left channel
    };
    // Each output frame moves pitch * clipRate / 48000 frames through the clip. Pitch 1.5 at 96000
    // Hz steps by 3 and reads frames 0, 3 and 6: 0.1, 0.4, 0.7. A step of 0.5 lands halfway
    // between neighbours, giving 0.15 after 0.1.
    const Case cases[] = {
        {2.0f, 48000, {0.1f, 0.3f, 0.5f, 0.7f}},
        {0.5f, 48000, {0.1f, 0.15f, 0.2f, 0.25f, 0.3f}},
        {1.0f, 24000, {0.1f, 0.15f, 0.2f, 0.25f, 0.3f}},  // a clip at half the output rate
        {1.5f, 96000, {0.1f, 0.4f, 0.7f}},
    };
    for (const Case& k : cases) {
        AudioMixer mixer(48000, 1);
        MixerCommand c = startOf(kRamp, 1, k.clipRate);
        c.pitch = k.pitch;
        mixer.submit(c);
        const std::vector<float> out = render(mixer, k.left.size());
        for (size_t i = 0; i < k.left.size(); ++i) {
            EXPECT_NEAR(out[2 * i], k.left[i], 1e-6) << "pitch " << k.pitch << " rate " << k.clipRate << " frame " << i;
            EXPECT_NEAR(out[2 * i + 1], k.left[i], 1e-6);
        }
    }
}

TEST(AudioMixer, StereoClipsKeepTheirChannelsAndVoicesAddUp) {
    const std::vector<float> stereo = {0.5f, -0.5f, 0.25f, -0.25f};
    AudioMixer mixer(48000, 2);
    MixerCommand a = startOf(stereo, 2);
    a.left = 1.0f;
    a.right = 0.5f;
    MixerCommand b = startOf(kRamp, 1);
    // startOf puts every voice in slot 0, so the second needs a slot of its own for the two to
    // sound together.
    b.slot = 1;
    mixer.submit(a);
    mixer.submit(b);
    // The mono clip goes to both sides at the default gains: the first right sample is -0.5 * 0.5
    // + 0.1 = -0.15.
    const std::vector<float> out = render(mixer, 2);
    EXPECT_FLOAT_EQ(out[0], 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(out[1], -0.25f + 0.1f);
    EXPECT_FLOAT_EQ(out[2], 0.25f + 0.2f);
    EXPECT_FLOAT_EQ(out[3], -0.125f + 0.2f);
}

TEST(AudioMixer, LoopsWrapDelaysWaitAndPausesHold) {
    AudioMixer mixer(48000, 1);
    MixerCommand c = startOf(std::vector<float>(kRamp.begin(), kRamp.begin() + 4), 1);
    const std::vector<float> four(kRamp.begin(), kRamp.begin() + 4);
    // startOf took its pointer from a temporary that is gone once that statement ends, so the
    // command is pointed at a vector that lives through the test before it is submitted.
    c.samples = four.data();
    c.loop = true;
    c.delayFrames = 3;
    mixer.submit(c);
    // Three frames of delay leave ten for a loop of four: two full rounds and two frames more,
    // hence position 2.
    std::vector<float> out = render(mixer, 13);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(out[2 * i], 0.0f) << i;
    for (size_t i = 3; i < 13; ++i) EXPECT_FLOAT_EQ(out[2 * i], four[(i - 3) % 4]) << i;
    // Going round the loop does not count as ending.
    EXPECT_EQ(mixer.finishedGeneration(0), 0u);
    EXPECT_DOUBLE_EQ(mixer.position(0), 2.0);

    MixerCommand pause;
    pause.kind = MixerCommand::Kind::PauseAll;
    mixer.submit(pause);
    out = render(mixer, 4);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    EXPECT_DOUBLE_EQ(mixer.position(0), 2.0);
    MixerCommand resume;
    resume.kind = MixerCommand::Kind::ResumeAll;
    mixer.submit(resume);
    out = render(mixer, 1);
    // Playback goes on at the very frame where the pause held it; the four silent frames used up
    // none of the clip.
    EXPECT_FLOAT_EQ(out[0], four[2]);
}

TEST(AudioMixer, StreamedVoicesDrainTheirBufferAndWaitWhenItRunsDry) {
    engine::StreamBuffer stream(64);
    for (float v : {0.1f, 0.2f, 0.3f}) stream.push(v);
    AudioMixer mixer(48000, 1);
    MixerCommand c;
    c.kind = MixerCommand::Kind::Start;
    c.generation = 1;
    c.stream = &stream;
    // The clip declares six frames while only three are in the buffer, so the buffer runs dry
    // before the clip is over.
    c.frames = 6;
    c.clipRate = 48000;
    mixer.submit(c);
    std::vector<float> out = render(mixer, 4);
    EXPECT_FLOAT_EQ(out[0], 0.1f);
    EXPECT_FLOAT_EQ(out[2], 0.2f);
    EXPECT_EQ(out[4], 0.0f);  // the third frame is there, but not the one after it: wait
    EXPECT_DOUBLE_EQ(mixer.position(0), 1.0);
    for (float v : {0.4f, 0.5f, 0.6f}) stream.push(v);
    out = render(mixer, 6);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[8], 0.6f);
    EXPECT_EQ(mixer.finishedGeneration(0), 1u);
}
