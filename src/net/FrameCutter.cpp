#include "net/FrameCutter.h"

#include "net/Converter.h"

#include <fmt/format.h>

#include <cstring>

namespace quillmoor {
namespace {

// Size of the length field that starts with `b`, 0 for an invalid first byte.
size_t headLength(uint8_t b) {
    if (b >= 0x80) return 1;
    if (b >= 0x40) return 2;
    if (b >= 0x20) return 4;
    return 0;
}

// The body length of a complete length field of `h` bytes at `p`.
size_t bodyLength(const uint8_t* p, size_t h) {
    if (h == 1) return p[0] - 0x80u;
    if (h == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return Converter::GetBigEndian(v) - 0x4000u;
    }
    int32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<size_t>(Converter::GetBigEndian(v)) - 0x20000000u;
}

}  // namespace

void FrameCutter::feed(std::span<const uint8_t> bytes, std::vector<ByteBuffer>& frames) {
    // Cut straight from the read when nothing is waiting; otherwise from the accumulator.
    bool direct = accumulator_.empty();
    if (!direct) accumulator_.insert(accumulator_.end(), bytes.begin(), bytes.end());
    const uint8_t* data = direct ? bytes.data() : accumulator_.data();
    const size_t size = direct ? bytes.size() : accumulator_.size();

    bodies_.clear();
    size_t pos = 0;
    const char* error = nullptr;
    while (pos < size) {
        size_t h = headLength(data[pos]);
        if (h == 0) {
            error = "invalid";
            break;
        }
        if (size - pos < h) break;
        size_t n = bodyLength(data + pos, h);
        if (size - pos - h < n) break;
        bodies_.emplace_back(static_cast<uint32_t>(pos + h), static_cast<uint32_t>(n));
        pos += h + n;
    }

    if (!bodies_.empty()) {
        // One copy of the bytes of every whole frame, shared by their buffers.
        size_t first = bodies_.front().first;
        auto chunk = std::make_shared<const std::vector<uint8_t>>(data + first, data + pos);
        for (auto [offset, n] : bodies_) frames.emplace_back(chunk, offset - first, n);
    }

    const size_t unread = size - pos;
    if (direct) {
        accumulator_.assign(data + pos, data + size);
    } else {
        accumulator_.erase(accumulator_.begin(), accumulator_.begin() + static_cast<ptrdiff_t>(pos));
    }
    if (error) throw FramingError(fmt::format("SocketClient readLength, invalid number:{}", unread));
}

}  // namespace quillmoor
