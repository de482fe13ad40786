#pragma once
// Cuts a received byte stream into frames: a variable-length length (1, 2 or 4 bytes, told apart
// by the first byte), then that many body bytes. Bytes of an unfinished frame wait in the
// accumulator for the next read.
//
// All whole frames of one read are copied once into one shared chunk and handed out as reader
// buffers over it; the accumulator is compacted once per read. A length field only announces
// bytes: nothing is reserved for a body before its bytes arrive.
#include "net/ByteBuffer.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace quillmoor {

class FramingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FrameCutter {
public:
    // Appends `bytes` and adds the body of every frame now complete to `frames`, in order.
    // A length field whose first byte is below 0x20 throws FramingError (the text counts the
    // unread bytes); the frames before it are in `frames` by then.
    void feed(std::span<const uint8_t> bytes, std::vector<ByteBuffer>& frames);

    // Bytes received but not yet part of a whole frame.
    size_t pending() const { return accumulator_.size(); }
    void clear() { accumulator_.clear(); }

private:
    std::vector<uint8_t> accumulator_;
    std::vector<std::pair<uint32_t, uint32_t>> bodies_;  // offset and size of each body, reused
};

}  // namespace quillmoor
