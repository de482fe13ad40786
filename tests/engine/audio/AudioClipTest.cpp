// Clips decoded from WAV and Ogg Vorbis bytes, broken files refused with the asset named, bundle
// entries loading as clips, and script clips read whole through their reader.
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using engine::AudioClip;
using engine::LogCapture;

namespace {

// RIFF fields are little-endian, so the low byte goes out first: 0x4000 becomes the bytes 00 40.
void put16(std::string& s, uint16_t v) { s.append({char(v & 0xFF), char(v >> 8)}); }
void put32(std::string& s, uint32_t v) { put16(s, uint16_t(v)), put16(s, uint16_t(v >> 16)); }

// A RIFF WAVE file of the given format around `data`.
std::string wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data) {
    std::string fmt;
    put16(fmt, format);
    put16(fmt, channels);
    put32(fmt, rate);
    // Bytes per second over all channels: 44100 Hz stereo at 16 bits gives 44100 * 2 * 16 / 8 =
    // 176400.
    put32(fmt, rate * channels * bits / 8);
    // Bytes in one frame, a sample for each channel: 4 for 16-bit stereo.
    put16(fmt, uint16_t(channels * bits / 8));
    put16(fmt, bits);
    std::string body = "WAVEfmt ";
    put32(body, uint32_t(fmt.size()));
    body += fmt;
    body += "LIST";  // a chunk to skip, of odd size with its pad byte
    // The size counts the three letters but not the pad byte. A decoder that steps over exactly 3
    // bytes would start reading the next chunk's name at the pad and never find "data".
    put32(body, 3);
    body += "abc";
    body += '\0';
    body += "data";
    put32(body, uint32_t(data.size()));
    body += data;
    std::string file = "RIFF";
    // The RIFF size covers all that follows the field itself, the WAVE tag included, so it is the
    // length of the file less 8.
    put32(file, uint32_t(body.size()));
    return file + body;
}

std::shared_ptr<AudioClip> load(const std::string& bytes, const std::string& name = "clip") {
    return AudioClip::loadFromMemory(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), name);
}

// The macro has to expand to a string literal, because the path is joined to it by literal
// concatenation at compile time.
std::string oggFixture() { return engine::files::readBytes(QM_TEST_DATA_DIR "/engine/audio/tone.ogg"); }

}  // namespace

TEST(AudioClip, DecodesWavSampleFormats) {
    std::string pcm16;
    // Read as signed 16-bit, 0x4000 is 16384 and 0xC000 is -16384; over 32768 they give 0.5 and
    // -0.5. In the stereo case the two make a single frame, left then right.
    put16(pcm16, 0x4000);
    put16(pcm16, 0xC000);
    std::string real;
    const float values[] = {0.75f, -0.25f};
    real.append(reinterpret_cast<const char*>(values), sizeof values);
    struct Case {
        const char* what;
        std::string bytes;
        int channels;
        int rate;
        std::vector<float> samples;
    };
    // 8-bit WAV samples are unsigned with 0x80 as silence, so 0xC0 is (192 - 128) / 128 = 0.5 and
    // 0x40 is -0.5. Format 1 is integer PCM and format 3 is IEEE float.
    const Case cases[] = {
        {"8-bit mono", wav(1, 1, 8000, 8, std::string("\x80\xC0\x40", 3)), 1, 8000, {0.0f, 0.5f, -0.5f}},
        {"16-bit stereo", wav(1, 2, 44100, 16, pcm16), 2, 44100, {0.5f, -0.5f}},
        {"float mono", wav(3, 1, 48000, 32, real), 1, 48000, {0.75f, -0.25f}},
    };
    for (const Case& c : cases) {
        auto clip = load(c.bytes);
        ASSERT_TRUE(clip) << c.what;
        EXPECT_EQ(clip->channels(), c.channels) << c.what;
        EXPECT_EQ(clip->frequency(), c.rate) << c.what;
        // Compared without a tolerance: the expected values are all exact binary fractions, so a
        // correct conversion gives them to the bit.
        EXPECT_EQ(clip->samples(), c.samples) << c.what;
    }
}

TEST(AudioClip, DecodesOggVorbis) {
    auto clip = load(oggFixture(), "tone");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    // 11025 frames at 22050 Hz are the half second that length() has to report.
    EXPECT_EQ(clip->frames(), 11025);
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4);
    float peak = 0;
    for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.5f, 0.05f);  // the fixture is a sine at half scale
}

TEST(AudioClip, RefusesBrokenFilesWithALogLineNamingTheClip) {
    const std::string ogg = oggFixture();
    std::string noData = wav(1, 1, 8000, 8, "");
    // With no samples the data chunk is just its 8-byte header, a name and a size, and stands
    // last, so dropping 8 bytes removes exactly that chunk.
    noData.resize(noData.size() - 8);  // the data chunk's header goes
    std::string badOgg = ogg;
    // The first 200 bytes stay whole, so the file still opens as Ogg and fails further in. XOR
    // with a value other than zero changes every byte it touches.
    for (size_t i = 200; i < badOgg.size(); i += 7) badOgg[i] = char(badOgg[i] ^ 0x5A);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The RIFF row gives its length of 12 because a plain C string would end at the first zero
    // byte. In the cut WAV, 56 bytes of headers come before the samples, so 70 bytes keep 14 of
    // the 100 that the data chunk declares. Cutting at the last "OggS", the mark that opens each
    // Ogg page, leaves whole pages but no final one.
    const Case cases[] = {
        {"empty", "", "neither a WAV nor an Ogg Vorbis file"},
        {"text", "hello, world", "neither a WAV nor an Ogg Vorbis file"},
        {"riff header only", std::string("RIFF\x04\0\0\0WAVE", 12), "no format chunk"},
        {"wav without data", noData, "no data chunk"},
        {"wav cut inside its data", wav(1, 1, 8000, 16, std::string(100, '\0')).substr(0, 70),
         "truncated chunk \"data\""},
        {"24-bit wav", wav(1, 1, 8000, 24, std::string(6, '\0')), "unsupported sample format 1 with 24 bits"},
        {"six channels", wav(1, 6, 8000, 16, std::string(12, '\0')), "6 channels"},
        {"rate zero", wav(1, 1, 0, 16, std::string(2, '\0')), "sample rate 0"},
        {"ogg cut in its headers", ogg.substr(0, 100), "cut short in a page"},
        {"ogg without its last page", ogg.substr(0, ogg.rfind("OggS")), "the stream's last page is missing"},
        {"ogg cut in its audio", ogg.substr(0, ogg.size() - 200), "cut short"},
        {"ogg with damaged pages", badOgg, ""},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a line logged for an earlier file cannot satisfy
        // the checks on this one.
        LogCapture log;
        EXPECT_EQ(load(c.bytes, "boom"), nullptr) << c.what;
        EXPECT_TRUE(log.containsSubstring("audio clip \"boom\": ")) << c.what;
        EXPECT_TRUE(log.containsSubstring(c.reason)) << c.what;
    }
}

TEST(AudioClip, BundleEntriesLoadAsClipsAndBrokenOnesAsNothing) {
    engine::registerAudioTypes();
    testsupport::TempDir dir;
    const std::string path = (dir / "sounds.bundle").string();
    testsupport::writeZip(path, {{"sfx/click.ogg", oggFixture()},
                                 {"sfx/beep.wav", wav(1, 1, 8000, 8, std::string(8, '\x80'))},
                                 {"sfx/broken.wav", "RIFF...."}});
    auto request = engine::AssetBundle::loadFromFileAsync(path);
    // The deadline keeps a load that never finishes from spinning here for good; the steady clock
    // is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto bundle = request->bundle();
    ASSERT_TRUE(bundle);
    // Assets are asked for by file name without folder or extension: "click" finds sfx/click.ogg,
    // and the clip takes the same name.
    auto click = bundle->loadAsset<AudioClip>("click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->name(), "click");
    EXPECT_EQ(click->frames(), 11025);
    ASSERT_TRUE(bundle->loadAsset<AudioClip>("beep"));
    // Two, not three: the entry that does not decode is left out of the result and does not make
    // the call fail.
    EXPECT_EQ(bundle->loadAllAssets("AudioClip").size(), 2u);
    // The capture starts only after loadAllAssets, so the line checked below has to come from
    // asking for the broken entry by name.
    LogCapture log;
    EXPECT_EQ(bundle->loadAsset("broken"), nullptr);
    EXPECT_TRUE(log.containsSubstring("sfx/broken.wav"));

    // A template's source names its clip; the clip comes from the loaded bundles.
    const engine::ComponentType* type = engine::ComponentRegistry::instance().find("AudioSource");
    ASSERT_TRUE(type);
    auto source = type->create();
    ASSERT_TRUE(type->field("clip")->set(*source, std::string("click")));
    EXPECT_EQ(static_cast<engine::AudioSource&>(*source).clip(), click);
    // An unknown name still counts as a successful set. It clears the clip that was there and logs
    // a line, so the source does not go on with the old sound.
    ASSERT_TRUE(type->field("clip")->set(*source, std::string("missing")));
    EXPECT_EQ(static_cast<engine::AudioSource&>(*source).clip(), nullptr);
    EXPECT_TRUE(log.containsSubstring("AudioSource: no audio clip \"missing\""));
    bundle->unload();
}

TEST(AudioClip, ScriptClipsNotStreamedAreReadWholeWhenMade) {
    std::vector<int> positions;
    size_t asked = 0;
    auto clip = AudioClip::create(
        "made", 5000, 2, 22050, false,
        [&](std::span<float> samples) {
            // Numbering on from `asked` makes one ramp over the whole clip, however many calls the
            // reader gets. A float holds whole numbers of this size exactly, so the last sample
            // can be compared with 9999.
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(asked + i);
            asked += samples.size();
        },
        [&](int frame) { positions.push_back(frame); });
    // The reader is asked for samples, not frames: 5000 frames of 2 channels are 10000.
    EXPECT_EQ(asked, 10000u);
    EXPECT_EQ(positions, std::vector<int>{0});
    ASSERT_EQ(clip->samples().size(), 10000u);
    EXPECT_EQ(clip->samples()[9999], 9999.0f);
    EXPECT_FALSE(clip->streamed());

    // One bad argument in each call: no frames, three channels, a rate of zero, and a streamed
    // clip without a reader to fill it.
    EXPECT_THROW(AudioClip::create("x", 0, 1, 44100, false, {}, {}), std::invalid_argument);
    EXPECT_THROW(AudioClip::create("x", 10, 3, 44100, false, {}, {}), std::invalid_argument);
    EXPECT_THROW(AudioClip::create("x", 10, 1, 0, false, {}, {}), std::invalid_argument);
    EXPECT_THROW(AudioClip::create("x", 10, 1, 44100, true, {}, {}), std::invalid_argument);
}
