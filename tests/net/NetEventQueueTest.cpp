/*
 * Checks the queue's back pressure and its drain scope without any socket. Frames are cut from a
 * hand-built byte stream and posted with a callback that counts how often the reader is told to go
 * on; popped events are compared as id and text, where a frame has id 0 and its body in hex. One
 * test fills queues past their byte limit and empties them, the other posts during a drain to see
 * which events it hands out.
 */
#include "net/NetEventQueue.h"

#include "EventWaiter.h"
#include "net/FrameCutter.h"

#include <gtest/gtest.h>

#include <thread>

namespace quillmoor {
namespace {

using nettest::Seen;

// The frames "81 NN" for each number, cut as one read.
std::vector<ByteBuffer> oneRead(std::initializer_list<uint8_t> numbers) {
    std::vector<uint8_t> stream;
    for (uint8_t n : numbers) {
        // 0x81 is a length of 1 and n the body, so {1, 2} gives 81 01 81 02.
        stream.push_back(0x81);
        stream.push_back(n);
    }
    FrameCutter cutter;
    std::vector<ByteBuffer> frames;
    cutter.feed(stream, frames);
    return frames;
}

std::vector<Seen> popAll(NetEventQueue& queue) {
    std::vector<Seen> out;
    while (auto e = queue.pop()) out.push_back(nettest::describe(*e));
    return out;
}

struct Reader {
    int resumed = 0;
    // The callback captures this, so a Reader must stay where it was built, and the callback must
    // not run once the Reader is destroyed.
    std::shared_ptr<const ResumeReading> resume = std::make_shared<const ResumeReading>([this] { ++resumed; });
};

TEST(NetEventQueueTest, AFullQueueStopsTheReaderUntilItIsBelowHalf) {
    Reader reader;
    NetEventQueue queue(1000);
    int reads = 0;
    bool room = true;
    for (; room && reads < 100; ++reads) {
        auto frames = oneRead({static_cast<uint8_t>(2 * reads), static_cast<uint8_t>(2 * reads + 1)});
        // False means the limit is reached, yet that read's frames are still queued. The loop
        // counts it too, so 2 * reads frames are expected below.
        room = queue.postFrames(frames, reader.resume);
        EXPECT_TRUE(frames.empty());
        if (reads == 0) queue.postEvent(101, ByteBuffer());
    }
    ASSERT_FALSE(room) << "the queue never filled";
    EXPECT_GE(queue.heldBytes(), 1000u);
    EXPECT_GT(reads, 2) << "a read costs far less than the limit";

    std::vector<Seen> seen;
    // The pop that goes below 500 also ends the loop, so the check inside sees only states in
    // which no resume is due.
    while (queue.heldBytes() >= 500) {
        EXPECT_EQ(reader.resumed, 0) << "resumed at " << queue.heldBytes() << " bytes";
        seen.push_back(nettest::describe(*queue.pop()));
    }
    EXPECT_EQ(reader.resumed, 1);
    auto rest = popAll(queue);
    seen.insert(seen.end(), rest.begin(), rest.end());
    EXPECT_EQ(reader.resumed, 1) << "resumed once";
    EXPECT_EQ(queue.heldBytes(), 0u);

    std::vector<Seen> expected{{0, "00"}, {0, "01"}, {101, ""}};
    for (int n = 2; n < 2 * reads; ++n) expected.push_back({0, nettest::hex(std::vector<uint8_t>{uint8_t(n)})});
    EXPECT_EQ(seen, expected);

    // A reader that has gone in the meantime is not called.
    auto gone = std::make_unique<Reader>();
    NetEventQueue small(10);
    auto frames = oneRead({1, 2, 3});
    EXPECT_FALSE(small.postFrames(frames, gone->resume));
    gone.reset();
    EXPECT_EQ(popAll(small).size(), 3u);

    // However small the limit, an emptied queue resumes its reader.
    Reader once;
    // Half of 1 is 0 in integers and no byte count is below that, so the empty queue needs to
    // count as room by itself.
    NetEventQueue tiny(1);
    frames = oneRead({1});
    EXPECT_FALSE(tiny.postFrames(frames, once.resume));
    tiny.pop();
    EXPECT_EQ(once.resumed, 1);
}

TEST(NetEventQueueTest, ADrainTakesWhatWasQueuedWhenItBeganAndWhatItPosts) {
    NetEventQueue queue;
    auto frames = oneRead({1, 2});
    queue.postFrames(frames, {});
    std::vector<Seen> seen;
    {
        NetEventQueue::Drain drain(queue);
        seen.push_back(nettest::describe(*queue.pop()));
        // Joining here makes sure frame 3 is queued before the pops below find nothing.
        std::thread([&] {
            auto late = oneRead({3});
            queue.postFrames(late, {});
        }).join();
        seen.push_back(nettest::describe(*queue.pop()));
        EXPECT_FALSE(queue.pop()) << "a frame that arrived during the drain waits";
        EXPECT_FALSE(queue.popFrame());
        // The drain's own event is taken in it, behind what came before it.
        queue.push(105, std::make_shared<ByteBuffer>());
        // This pop returns frame 03, not 105: the drain's own event extends it over what was
        // queued earlier, and the order is kept.
        seen.push_back(nettest::describe(*queue.pop()));
        {
            // The end of the nested drain must leave the outer one open, which then still hands
            // out 104.
            NetEventQueue::Drain nested(queue);
            queue.postEvent(104, ByteBuffer());
        }
        seen.push_back(nettest::describe(*queue.pop()));
        seen.push_back(nettest::describe(*queue.pop()));
        EXPECT_FALSE(queue.pop());
    }
    EXPECT_EQ(seen, (std::vector<Seen>{{0, "01"}, {0, "02"}, {0, "03"}, {105, ""}, {104, ""}}));
}

}  // namespace
}  // namespace quillmoor
