#include "net/NetEventQueue.h"

namespace quillmoor {

void NetEventQueue::postEvent(int32_t eventId, ByteBuffer buffer) {
    std::lock_guard guard(lock_);
    events_.emplace_back(eventId, std::move(buffer));
}

void NetEventQueue::postFrames(std::vector<ByteBuffer>& frames) {
    {
        std::lock_guard guard(lock_);
        for (auto& frame : frames) events_.emplace_back(kDataMessage, std::move(frame));
    }
    frames.clear();
}

void NetEventQueue::push(int32_t eventId, std::shared_ptr<ByteBuffer> buffer) {
    std::lock_guard guard(lock_);
    events_.emplace_back(eventId, std::move(buffer));
}

std::optional<NetEvent> NetEventQueue::pop() {
    std::lock_guard guard(lock_);
    if (events_.empty()) return std::nullopt;
    std::optional<NetEvent> event(std::move(events_.front()));
    events_.pop_front();
    return event;
}

std::optional<NetEvent> NetEventQueue::popFrame() {
    std::lock_guard guard(lock_);
    if (events_.empty() || events_.front().id() != kDataMessage) return std::nullopt;
    std::optional<NetEvent> event(std::move(events_.front()));
    events_.pop_front();
    return event;
}

size_t NetEventQueue::size() const {
    std::lock_guard guard(lock_);
    return events_.size();
}

void NetEventQueue::clear() {
    std::lock_guard guard(lock_);
    events_.clear();
}

}  // namespace quillmoor
