/*
 * Stores the waiting events as small slots in arrival order, while their bytes lie in two side
 * queues: read chunks shared by several frames, and buffers owned by one event. A slot tells which
 * side queue holds its bytes, and since the three queues are filled and emptied in step, the front
 * of that side queue belongs to the front slot. Whatever is added to heldBytes_ on posting is
 * subtracted again on taking, and that sum decides when a reader stops and when it resumes. The
 * reader's callback runs after the lock is released.
 */
#include "net/NetEventQueue.h"

namespace quillmoor {
namespace {

// What a chunk costs beyond its bytes: its entry, its control block and the allocations' headers.
constexpr size_t kChunkOverhead = 96;
// The header of a heap block.
constexpr size_t kAllocationOverhead = 16;

size_t ownCost(const NetEvent& event) {
    return sizeof(NetEvent) + kAllocationOverhead + event.buffer().contents().size();
}

}  // namespace

NetEventQueue::NetEventQueue(size_t limitBytes) : limitBytes_(limitBytes) {}

// The caller holds the lock. Slot and buffer are pushed together, which takeFront relies on to
// pair them again.
void NetEventQueue::appendOwn(NetEvent event) {
    size_t cost = ownCost(event);
    slots_.push_back(Slot{event.id(), 0, kOwnBuffer});
    buffers_.push_back(OwnEvent{std::move(event), cost});
    heldBytes_ += sizeof(Slot) + cost;
    ++posted_;
    // If a drain began at posted_ 5, another thread posts two events and the draining thread then
    // posts one, drainEnd_ becomes 8, so the two foreign events are taken in this drain too.
    if (drains_ > 0 && std::this_thread::get_id() == drainer_) drainEnd_ = posted_;
}

void NetEventQueue::postEvent(int32_t eventId, ByteBuffer buffer) {
    std::lock_guard guard(lock_);
    appendOwn(NetEvent(eventId, std::move(buffer)));
}

void NetEventQueue::push(int32_t eventId, std::shared_ptr<ByteBuffer> buffer) {
    std::lock_guard guard(lock_);
    appendOwn(NetEvent(eventId, std::move(buffer)));
}

bool NetEventQueue::postFrames(std::vector<ByteBuffer>& frames, const std::weak_ptr<const ResumeReading>& resume) {
    bool room;
    {
        std::lock_guard guard(lock_);
        for (auto& frame : frames) {
            const auto& chunk = frame.chunk();
            // A slot records only where the bytes lie, so a frame with a read position other than
            // 0, or without a chunk, keeps its own buffer.
            if (!chunk || frame.Position() != 0) {
                appendOwn(NetEvent(kDataMessage, std::move(frame)));
                continue;
            }
            if (chunks_.empty() || chunks_.back().bytes != chunk) {
                chunks_.push_back(Chunk{chunk, 0});
                heldBytes_ += chunk->size() + kChunkOverhead;
            }
            ++chunks_.back().framesLeft;
            auto body = frame.contents();
            slots_.push_back(Slot{kDataMessage, static_cast<uint32_t>(body.data() - chunk->data()),
                                  static_cast<uint32_t>(body.size())});
            heldBytes_ += sizeof(Slot);
            ++posted_;
        }
        // Checked after the whole batch, so the queue may end above the limit; no frame is
        // refused.
        room = heldBytes_ < limitBytes_;
        if (!room) {
            stopped_ = resume;
            readerStopped_ = true;
        }
    }
    frames.clear();
    return room;
}

std::optional<NetEvent> NetEventQueue::takeFront(bool framesOnly) {
    // Both counters number the same sequence of events: with taken_ at 9 and drainEnd_ at 12,
    // three more may be taken.
    if (slots_.empty() || (drains_ > 0 && taken_ >= drainEnd_)) return std::nullopt;
    const Slot slot = slots_.front();
    if (framesOnly && slot.id != kDataMessage) return std::nullopt;
    slots_.pop_front();
    ++taken_;
    heldBytes_ -= sizeof(Slot);
    if (slot.size == kOwnBuffer) {
        std::optional<NetEvent> event(std::move(buffers_.front().event));
        heldBytes_ -= buffers_.front().cost;
        buffers_.pop_front();
        return event;
    }
    Chunk& chunk = chunks_.front();
    std::optional<NetEvent> event(std::in_place, slot.id, ByteBuffer(chunk.bytes, slot.offset, slot.size));
    // The bytes of a chunk leave the sum with its last frame; until then taking a frame frees only
    // its slot.
    if (--chunk.framesLeft == 0) {
        heldBytes_ -= chunk.bytes->size() + kChunkOverhead;
        chunks_.pop_front();
    }
    return event;
}

// The gap between the two thresholds avoids stopping and resuming at every event: with a limit of
// 1000 the reader stops at 1000 and resumes at 499. Clearing the flag hands the reader out once.
std::shared_ptr<const ResumeReading> NetEventQueue::readerToResume() {
    // An empty queue always resumes, whatever the limit.
    if (!readerStopped_ || (heldBytes_ > 0 && heldBytes_ >= limitBytes_ / 2)) return nullptr;
    readerStopped_ = false;
    auto reader = stopped_.lock();
    stopped_.reset();
    return reader;
}

void NetEventQueue::resume(const std::shared_ptr<const ResumeReading>& reader) {
    if (reader) (*reader)();
}

std::optional<NetEvent> NetEventQueue::pop() { return popFront(false); }

std::optional<NetEvent> NetEventQueue::popFrame() { return popFront(true); }

std::optional<NetEvent> NetEventQueue::popFront(bool framesOnly) {
    std::shared_ptr<const ResumeReading> reader;
    std::optional<NetEvent> event;
    {
        std::lock_guard guard(lock_);
        event = takeFront(framesOnly);
        reader = readerToResume();
    }
    resume(reader);
    return event;
}

NetEventQueue::Drain::Drain(NetEventQueue& queue) : queue_(queue) {
    std::lock_guard guard(queue_.lock_);
    // Only the outermost drain records the thread. A nested one moves drainEnd_ forward, and its
    // end does not move it back.
    if (queue_.drains_++ == 0) queue_.drainer_ = std::this_thread::get_id();
    queue_.drainEnd_ = queue_.posted_;
}

NetEventQueue::Drain::~Drain() {
    std::lock_guard guard(queue_.lock_);
    --queue_.drains_;
}

size_t NetEventQueue::size() const {
    std::lock_guard guard(lock_);
    return slots_.size();
}

size_t NetEventQueue::heldBytes() const {
    std::lock_guard guard(lock_);
    return heldBytes_;
}

size_t NetEventQueue::limitBytes() const {
    std::lock_guard guard(lock_);
    return limitBytes_;
}

void NetEventQueue::setLimitBytes(size_t bytes) {
    std::shared_ptr<const ResumeReading> reader;
    {
        std::lock_guard guard(lock_);
        limitBytes_ = bytes;
        reader = readerToResume();
    }
    resume(reader);
}

void NetEventQueue::clear() {
    std::shared_ptr<const ResumeReading> reader;
    {
        std::lock_guard guard(lock_);
        // Cleared events count as taken, which keeps posted_ minus taken_ equal to the number of
        // slots; otherwise later drains would end at the wrong event.
        taken_ += slots_.size();
        slots_.clear();
        chunks_.clear();
        buffers_.clear();
        heldBytes_ = 0;
        reader = readerToResume();
    }
    resume(reader);
}

}  // namespace quillmoor
