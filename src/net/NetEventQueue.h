#pragma once
// The hand-over from the socket threads to the main thread: a FIFO of network events guarded by
// one lock. Producers append under the lock; the consumer takes one event out at a time under
// the lock and handles it after releasing it.
//
// The queue is bounded by the bytes it holds: once they reach the limit, postFrames tells the
// reader to stop, so that the kernel's buffers fill and TCP flow control slows the server; the
// reader is resumed when the consumer has taken the queue below half the limit. Connection and
// script events are always taken (they are few, and the main thread must never wait).
//
// A queued frame costs its bytes and a 12-byte slot: the frames of one read share the chunk
// they were cut into, and the queue keeps the chunk once instead of a buffer per frame.
#include "net/NetEvent.h"

#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace quillmoor {

class NetEventQueue : public NetEventSink {
public:
    // Far more than a game's traffic of one frame, and about what the scripts can take in one
    // frame when the messages are tiny: a flood of them costs a frame tens of milliseconds, not
    // seconds. A larger message is still taken whole; the reads stop after it.
    static constexpr size_t kDefaultLimitBytes = size_t{1} << 20;

    explicit NetEventQueue(size_t limitBytes = kDefaultLimitBytes);

    void postEvent(int32_t eventId, ByteBuffer buffer) override;
    bool postFrames(std::vector<ByteBuffer>& frames, const std::weak_ptr<const ResumeReading>& resume) override;
    void push(int32_t eventId, std::shared_ptr<ByteBuffer> buffer);

    // The first event, taken out; empty when there is none, or when every event of the current
    // drain has been taken (see Drain).
    std::optional<NetEvent> pop();
    // As pop, but only when the first event is a received frame.
    std::optional<NetEvent> popFrame();

    // While one lives, pop and popFrame take out only what was queued when it began, and what
    // the draining thread itself posts meanwhile (with whatever is queued before that); events
    // arriving from other threads during it wait for the next drain. Drains may nest (a nested
    // one takes what is queued when it begins, and the outer one goes on from there).
    class Drain {
    public:
        explicit Drain(NetEventQueue& queue);
        ~Drain();
        Drain(const Drain&) = delete;
        Drain& operator=(const Drain&) = delete;

    private:
        NetEventQueue& queue_;
    };

    size_t size() const;
    // The bytes the queued events hold, about.
    size_t heldBytes() const;
    size_t limitBytes() const;
    // A new bound; a reader stopped by the old one is resumed if the queue is now below half.
    void setLimitBytes(size_t bytes);
    void clear();

private:
    // A queued event: a frame lies in the front chunk of chunks_; any other event's buffer is
    // the front of buffers_.
    struct Slot {
        int32_t id;
        uint32_t offset;
        uint32_t size;  // kOwnBuffer for an event that has a buffer of its own
    };
    static constexpr uint32_t kOwnBuffer = UINT32_MAX;
    struct Chunk {
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        size_t framesLeft;
    };
    struct OwnEvent {
        NetEvent event;
        size_t cost;  // as counted when posted: a script may write to its buffer afterwards
    };

    void appendOwn(NetEvent event);
    // pop and popFrame: takes the first event under the lock, resumes the reader outside it.
    std::optional<NetEvent> popFront(bool framesOnly);
    // Under the lock: the first event, taken out, if the drain allows it.
    std::optional<NetEvent> takeFront(bool framesOnly);
    // Under the lock: the reader to resume, if the queue has gone below half its limit.
    std::shared_ptr<const ResumeReading> readerToResume();
    static void resume(const std::shared_ptr<const ResumeReading>& reader);

    mutable std::mutex lock_;
    std::deque<Slot> slots_;
    std::deque<Chunk> chunks_;
    std::deque<OwnEvent> buffers_;
    size_t heldBytes_ = 0;
    size_t limitBytes_;
    bool readerStopped_ = false;
    std::weak_ptr<const ResumeReading> stopped_;  // the reader told to stop

    uint64_t posted_ = 0;  // events ever posted
    uint64_t taken_ = 0;   // events ever taken out
    int drains_ = 0;       // drains begun and not ended
    uint64_t drainEnd_ = 0;
    std::thread::id drainer_;
};

}  // namespace quillmoor
