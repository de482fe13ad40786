/*
 * The tests feed byte sequences to a FrameCutter in different portions and compare the bodies it
 * appends to the caller's vector. A frame is a length field of one, two or four bytes followed by
 * that many body bytes; incomplete input stays in the cutter and shows up in pending(). Expected
 * frames are either written out in hex or taken from feeding the same stream in one piece.
 */
#include "net/FrameCutter.h"
#include "net/NetTestUtil.h"

#include <gtest/gtest.h>

namespace quillmoor {
namespace {

using nettest::bytes;
using nettest::hex;

std::vector<uint8_t> frame(size_t bodySize, uint8_t fill) {
    ByteBuffer b;
    b.WriteLength(static_cast<int32_t>(bodySize));
    b.WriteBytesWithoutLen(std::vector<uint8_t>(bodySize, fill));
    return b.ToBytes();
}

// Taking the contents does not move a buffer's read position: FramesOutliveTheCutter calls this
// first and then still reads from the first byte.
std::vector<std::string> bodies(std::vector<ByteBuffer>& frames) {
    std::vector<std::string> out;
    for (auto& f : frames) out.push_back(hex(f.contents()));
    return out;
}

// Frames with 1-, 2- and 4-byte length fields, back to back.
std::vector<uint8_t> mixedStream() {
    std::vector<uint8_t> stream;
    // Sizes 128 and 16384 are the first that no longer fit in 7 and 14 bits, so they need the
    // two-byte and four-byte fields. The small frame at the end shows that cutting stays aligned
    // after the large one.
    for (auto [size, fill] : {std::pair<size_t, uint8_t>{0, 0}, {4, 1}, {128, 2}, {16384, 3}, {1, 4}}) {
        auto f = frame(size, fill);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    return stream;
}

TEST(FrameCutterTest, SingleReads) {
    struct Case {
        const char* name;
        const char* input;
        std::vector<std::string> expected;
        // Counts the bytes not yet cut into a frame, length field included: 84 01 02 announces
        // four bytes, has two, and leaves 3 pending.
        size_t pending;
    } cases[] = {
        {"empty body", "80", {""}, 0},
        {"four bytes", "84 01 02 03 04", {"01 02 03 04"}, 0},
        {"three frames in one read", "81 AA 82 BB CC 80", {"AA", "BB CC", ""}, 0},
        {"long form of a short length", "40 02 AA BB", {"AA BB"}, 0},
        {"incomplete body waits", "84 01 02", {}, 3},
        {"frame then a partial length field", "81 AA 20 00", {"AA"}, 2},
        // Announcing the largest body reserves nothing: only the received bytes wait.
        {"largest announced body", "3F FF FF FF 01 02", {}, 6},
    };
    for (const auto& c : cases) {
        FrameCutter cutter;
        std::vector<ByteBuffer> frames;
        cutter.feed(bytes(c.input), frames);
        EXPECT_EQ(bodies(frames), c.expected) << c.name;
        EXPECT_EQ(cutter.pending(), c.pending) << c.name;
    }

    FrameCutter cutter;
    std::vector<ByteBuffer> frames;
    auto f = frame(128, 0x55);
    // The two-byte field is 0x4000 + 128 = 40 80, and it is not part of the 128-byte body checked
    // below.
    EXPECT_EQ(hex(std::span(f).first(2)), "40 80");
    cutter.feed(f, frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].GetStreamLen(), 128);
    EXPECT_EQ(frames[0].ReadByte(), 0x55) << "a reader buffer at its first byte";
}

TEST(FrameCutterTest, SplitAtEveryByteGivesTheSameFrames) {
    const auto stream = mixedStream();
    FrameCutter whole;
    std::vector<ByteBuffer> expectedFrames;
    whole.feed(stream, expectedFrames);
    const auto expected = bodies(expectedFrames);
    ASSERT_EQ(expected.size(), 5u);

    // One split anywhere, including inside each length field.
    for (size_t split = 0; split <= stream.size(); split += (split < 200 || split > stream.size() - 200) ? 1 : 97) {
        FrameCutter cutter;
        std::vector<ByteBuffer> frames;
        cutter.feed(std::span(stream).first(split), frames);
        cutter.feed(std::span(stream).subspan(split), frames);
        ASSERT_EQ(bodies(frames), expected) << "split at " << split;
        EXPECT_EQ(cutter.pending(), 0u);
    }
    // Every byte in a read of its own.
    FrameCutter cutter;
    std::vector<ByteBuffer> frames;
    // The span covers the loop variable, which changes with the next byte, so the cutter has to
    // keep its own copy.
    for (uint8_t b : stream) cutter.feed(std::span(&b, 1), frames);
    EXPECT_EQ(bodies(frames), expected);
}

TEST(FrameCutterTest, InvalidLengthFieldCountsUnreadBytes) {
    struct Case {
        const char* input;
        std::vector<std::string> before;
        const char* error;
    } cases[] = {
        {"1F 00 00", {}, "SocketClient readLength, invalid number:3"},
        {"81 AA 00 01", {"AA"}, "SocketClient readLength, invalid number:2"},
    };
    for (const auto& c : cases) {
        FrameCutter cutter;
        std::vector<ByteBuffer> frames;
        try {
            cutter.feed(bytes(c.input), frames);
            ADD_FAILURE() << "no error for " << c.input;
        } catch (const FramingError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(bodies(frames), c.before) << "frames before the bad field are kept";
    }
}

TEST(FrameCutterTest, FramesOutliveTheCutter) {
    std::vector<ByteBuffer> frames;
    {
        // The inner scope destroys the cutter, and both inputs are temporaries, so the frames can
        // be read below only if they own their bytes.
        FrameCutter cutter;
        cutter.feed(bytes("82 01 02 81 03"), frames);
        cutter.feed(bytes("81 04"), frames);
    }
    EXPECT_EQ(bodies(frames), (std::vector<std::string>{"01 02", "03", "04"}));
    EXPECT_EQ(frames[0].ReadShort(), 0x0102);
    // This body is the single byte 03. Reading two bytes has to fail and not run on into the data
    // that followed it in the stream.
    EXPECT_THROW(frames[1].ReadShort(), ByteBufferError) << "a frame ends at its own body";
}

}  // namespace
}  // namespace quillmoor
