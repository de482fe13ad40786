#pragma once
// The hand-over from the socket threads to the main thread: a FIFO of network events guarded by
// one lock. Producers append under the lock; the consumer takes one event out at a time under
// the lock and handles it after releasing it.
#include "net/NetEvent.h"

#include <deque>
#include <mutex>
#include <optional>

namespace quillmoor {

class NetEventQueue : public NetEventSink {
public:
    void postEvent(int32_t eventId, ByteBuffer buffer) override;
    void postFrames(std::vector<ByteBuffer>& frames) override;
    void push(int32_t eventId, std::shared_ptr<ByteBuffer> buffer);

    // The first event, taken out; empty when there is none.
    std::optional<NetEvent> pop();
    // The first event, taken out only when it is a received frame.
    std::optional<NetEvent> popFrame();
    size_t size() const;
    void clear();

private:
    mutable std::mutex lock_;
    std::deque<NetEvent> events_;
};

}  // namespace quillmoor
