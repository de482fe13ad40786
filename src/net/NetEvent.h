#pragma once
// What the TCP client hands to the network manager: an event id with its buffer.
#include "net/ByteBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quillmoor {

// Connection events; a received frame carries the id 0.
enum class EProtocolType : int32_t {
    Connect = 101,
    Exception = 102,
    ConnectFailed = 103,
    Reconnect = 104,
    UserDisconnect = 105,
};

constexpr int32_t kDataMessage = 0;

// Starts the reads of a connection again after it stopped for a full sink.
using ResumeReading = std::function<void()>;

// Receiver of network events; every member may be called from any thread.
class NetEventSink {
public:
    virtual ~NetEventSink() = default;
    // Posts `buffer` as one event; a frame travels by value (no allocation on the socket thread).
    virtual void postEvent(int32_t eventId, ByteBuffer buffer) = 0;
    // Posts every buffer of `frames` as an event 0, in order and under one lock, and empties it.
    // Returns false when the sink is full: the reader then reads no more until `resume` is called,
    // which the sink does (on its consuming thread) once room has been made, unless `resume` has
    // expired by then.
    virtual bool postFrames(std::vector<ByteBuffer>& frames, const std::weak_ptr<const ResumeReading>& resume) = 0;
};

// One queued event. A buffer a script posted keeps its identity; a frame is wrapped for the
// scripts only when it is dispatched.
class NetEvent {
public:
    NetEvent(int32_t id, ByteBuffer frame) : id_(id), frame_(std::move(frame)) {}
    NetEvent(int32_t id, std::shared_ptr<ByteBuffer> shared) : id_(id), shared_(std::move(shared)) {}

    int32_t id() const { return id_; }
    // The buffer (never null: a script that posted nil gets an empty one); call once, on the
    // consuming thread.
    std::shared_ptr<ByteBuffer> takeBuffer() {
        if (shared_) return std::move(shared_);
        return std::make_shared<ByteBuffer>(std::move(frame_));
    }
    // The buffer without taking it.
    const ByteBuffer& buffer() const { return shared_ ? *shared_ : frame_; }

private:
    int32_t id_;
    ByteBuffer frame_;
    std::shared_ptr<ByteBuffer> shared_;
};

}  // namespace quillmoor
