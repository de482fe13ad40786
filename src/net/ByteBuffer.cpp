/*
 * Encodes and decodes the fields of one message around a single position. Writes check the mode
 * and end in put, which stores into written_; reads go through take, which checks the mode and the
 * bytes left before it hands out a pointer and moves on. Multi-byte numbers cross swapToBig in
 * both directions. Reads made of a length and a body remember where they began, so a body that is
 * cut short can put the position back. Close ends both modes and drops the content.
 */
#include "net/ByteBuffer.h"

#include "net/Converter.h"
#include "net/Utf8.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>

namespace quillmoor {
namespace {

// Joins the parts into the error text: a ReadInt with 3 bytes left reports "ByteBuffer ReadInt,
// end of data, bytes left:3".
[[noreturn]] void fail(const char* op, std::string_view what, long long number) {
    throw ByteBufferError(fmt::format("ByteBuffer {}, {}:{}", op, what, number));
}

// Swapping is its own inverse, so putBig and getBig share this. On a little-endian host the value
// 0x0102 becomes 0x0201, whose bytes in memory are 01 02.
template <class T>
T swapToBig(T v) {
    if constexpr (std::endian::native == std::endian::big || sizeof(T) == 1) {
        return v;
    } else if constexpr (sizeof(T) == 2) {
        return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(v)));
    } else if constexpr (sizeof(T) == 4) {
        return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(v)));
    } else {
        return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(v)));
    }
}

}  // namespace

// Delegates with size 0 and sets size_ afterwards: argument evaluation order is unspecified, so
// bytes.size() next to the move could read an already emptied vector.
ByteBuffer::ByteBuffer(std::vector<uint8_t> bytes)
    : ByteBuffer(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), 0, 0) {
    size_ = chunk_->size();
}

ByteBuffer::ByteBuffer(std::string_view bytes)
    : ByteBuffer(std::vector<uint8_t>(bytes.begin(), bytes.end())) {}

ByteBuffer::ByteBuffer(std::shared_ptr<const std::vector<uint8_t>> chunk, size_t offset, size_t size)
    : mode_(Mode::Reader), chunk_(std::move(chunk)), size_(size) {
    // The offset is tested first so that the subtraction cannot wrap, and offset + size is never
    // formed because it could overflow. In a chunk of 10 bytes, offset 4 allows a size up to 6,
    // and offset 10 allows only 0.
    if (!chunk_ || offset > chunk_->size() || size > chunk_->size() - offset)
        throw std::out_of_range("ByteBuffer: frame outside its chunk");
    data_ = chunk_->data() + offset;
}

void ByteBuffer::requireWriter(const char* op) const {
    if (mode_ == Mode::Writer) return;
    throw ByteBufferError(fmt::format("ByteBuffer {}, {}", op,
                                      mode_ == Mode::Closed ? "buffer is closed" : "not a writer buffer"));
}

const uint8_t* ByteBuffer::take(const char* op, size_t n) {
    if (mode_ != Mode::Reader)
        throw ByteBufferError(fmt::format("ByteBuffer {}, {}", op,
                                          mode_ == Mode::Closed ? "buffer is closed" : "not a reader buffer"));
    // Tested before pos_ moves, so a failed take leaves the position alone. A position beyond the
    // end counts as 0 bytes left.
    if (remaining() < n) fail(op, "end of data, bytes left", static_cast<long long>(remaining()));
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

// Writes at the position, like a growable stream: overwrites, extends, and zero-fills a gap
// left by moving the position past the end.
void ByteBuffer::put(const void* bytes, size_t n) {
    if (pos_ > written_.size()) written_.resize(pos_, 0);
    // The part that lands on existing bytes is copied over them and the rest is appended. With 4
    // bytes stored, position 2 and n = 5, 2 bytes are overwritten and 3 appended, giving 7 bytes
    // and position 7.
    size_t overlap = std::min(n, written_.size() - pos_);
    auto* src = static_cast<const uint8_t*>(bytes);
    // An empty span may carry a null pointer, which memcpy must not get even for a size of zero.
    if (overlap) std::memcpy(written_.data() + pos_, src, overlap);
    written_.insert(written_.end(), src + overlap, src + n);
    pos_ += n;
}

template <class T>
void ByteBuffer::putBig(T v) {
    T big = swapToBig(v);
    put(&big, sizeof big);
}

template <class T>
T ByteBuffer::getBig(const char* op) {
    T v;
    // Copied rather than read through a cast pointer, since a field can start at an unaligned
    // address.
    std::memcpy(&v, take(op, sizeof v), sizeof v);
    return swapToBig(v);
}

void ByteBuffer::WriteByte(uint8_t v) {
    requireWriter("WriteByte");
    put(&v, 1);
}

void ByteBuffer::WriteBoolean(bool v) {
    requireWriter("WriteBoolean");
    uint8_t b = v ? 1 : 0;
    put(&b, 1);
}

void ByteBuffer::WriteShort(int16_t v) {
    requireWriter("WriteShort");
    putBig(v);
}

void ByteBuffer::WriteInt(int32_t v) {
    requireWriter("WriteInt");
    putBig(v);
}

void ByteBuffer::WriteLong(int64_t v) {
    requireWriter("WriteLong");
    putBig(v);
}

void ByteBuffer::WriteFloat(float v) {
    requireWriter("WriteFloat");
    putBig(std::bit_cast<uint32_t>(v));
}

void ByteBuffer::WriteDouble(double v) {
    requireWriter("WriteDouble");
    putBig(std::bit_cast<uint64_t>(v));
}

void ByteBuffer::WriteString(std::string_view v) {
    requireWriter("WriteString");
    // Cleaned before it is measured, because a replacement can change the length: U+FFFD takes
    // three bytes. The count must match the bytes that follow it.
    std::string text = utf8::sanitize(v);
    // The count is a signed 16-bit field: a longer text cannot be carried.
    if (text.size() > static_cast<size_t>(kMaxStringBytes))
        fail("WriteString", "string too long, bytes", static_cast<long long>(text.size()));
    putBig(static_cast<int16_t>(text.size()));
    put(text.data(), text.size());
}

void ByteBuffer::WriteUTF(std::optional<std::string_view> v) {
    requireWriter("WriteUTF");
    // The length is stored plus one to keep an absent text (80) apart from an empty one (81); "ab"
    // becomes 83 61 62.
    if (!v) {
        WriteLength(0);
        return;
    }
    if (auto bad = utf8::firstInvalid(*v)) fail("WriteUTF", "invalid UTF-8 at byte", static_cast<long long>(*bad));
    // The stored value is size + 1, so the largest text has kMaxLength - 1 bytes. Both checks come
    // before the first put, and a refused text leaves the buffer unchanged.
    if (v->size() >= static_cast<size_t>(kMaxLength))
        fail("WriteUTF", "invalid len", static_cast<long long>(v->size()) + 1);
    WriteLength(static_cast<int32_t>(v->size() + 1));
    put(v->data(), v->size());
}

void ByteBuffer::WriteBytes(std::span<const uint8_t> v) {
    requireWriter("WriteBytes");
    if (v.size() > 0x7FFFFFFFu) fail("WriteBytes", "too many bytes", static_cast<long long>(v.size()));
    uint32_t n = static_cast<uint32_t>(v.size());
    // Shifts put the low byte first on a host of either byte order: 300 (0x12C) is written as 2C
    // 01 00 00. ReadBytes expects its count high byte first, so it does not mirror this method.
    uint8_t count[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                        static_cast<uint8_t>(n >> 24)};
    put(count, 4);
    put(v.data(), v.size());
}

void ByteBuffer::WriteBuffer(std::string_view v) {
    requireWriter("WriteBuffer");
    WriteBytes(std::span(reinterpret_cast<const uint8_t*>(v.data()), v.size()));
}

void ByteBuffer::WriteBytesWithoutLen(std::span<const uint8_t> v) {
    requireWriter("WriteBytesWithoutLen");
    put(v.data(), v.size());
}

int ByteBuffer::WriteLength(int32_t len) {
    requireWriter("WriteLength");
    // As unsigned, a negative number has its top bit set, so this one shift refuses negatives as
    // well as values above 0x1FFFFFFF.
    if ((static_cast<uint32_t>(len) >> 29) != 0) fail("WriteLength", "invalid len", len);
    // The added marker keeps the first bytes of the three forms apart: 80 to FF for one byte, 40
    // to 7F for two, 20 to 3F for four. So 5 is written as 85, 200 as 40 C8 and 16384 as 20 00 40
    // 00. ReadLength and the frame cutter rely on these ranges.
    if (len <= 0x7F) {
        uint8_t b = static_cast<uint8_t>(0x80 + len);
        put(&b, 1);
        return 1;
    }
    if (len <= 0x3FFF) {
        uint16_t v = Converter::GetBigEndian(static_cast<uint16_t>(0x4000 + len));
        put(&v, 2);
        return 2;
    }
    int32_t v = Converter::GetBigEndian(0x20000000 + len);
    put(&v, 4);
    return 4;
}

uint8_t ByteBuffer::ReadByte() { return *take("ReadByte", 1); }

bool ByteBuffer::ReadBoolean() { return *take("ReadBoolean", 1) != 0; }

int16_t ByteBuffer::ReadShort() { return getBig<int16_t>("ReadShort"); }

int32_t ByteBuffer::ReadInt() { return getBig<int32_t>("ReadInt"); }

int64_t ByteBuffer::ReadLong() { return getBig<int64_t>("ReadLong"); }

float ByteBuffer::ReadFloat() { return std::bit_cast<float>(getBig<uint32_t>("ReadFloat")); }

double ByteBuffer::ReadDouble() { return std::bit_cast<double>(getBig<uint64_t>("ReadDouble")); }

std::string ByteBuffer::ReadString() {
    size_t start = pos_;
    int16_t count = getBig<int16_t>("ReadString");
    if (count < 0) {
        pos_ = start;
        fail("ReadString", "invalid count", count);
    }
    // Checked here and not left to take, which would fail with the position already past the
    // count.
    if (remaining() < static_cast<size_t>(count)) {
        long long left = static_cast<long long>(remaining());
        pos_ = start;
        fail("ReadString", "end of data, bytes left", left);
    }
    const char* p = reinterpret_cast<const char*>(take("ReadString", static_cast<size_t>(count)));
    return utf8::sanitize(std::string_view(p, static_cast<size_t>(count)));
}

std::vector<uint8_t> ByteBuffer::ReadBytes() {
    size_t start = pos_;
    int32_t count = getBig<int32_t>("ReadBytes");
    if (count < 0) {
        pos_ = start;
        fail("ReadBytes", "invalid count", count);
    }
    // Only what is there: a count from the wire never reserves memory by itself.
    size_t n = std::min(static_cast<size_t>(count), remaining());
    const uint8_t* p = take("ReadBytes", n);
    return std::vector<uint8_t>(p, p + n);
}

std::string ByteBuffer::ReadBuffer() {
    std::vector<uint8_t> bytes = ReadBytes();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> ByteBuffer::ReadUTF() {
    size_t start = pos_;
    int32_t length = ReadLength();
    if (length == 0) return std::nullopt;
    // Takes off the one that WriteUTF added; a length of 1 gives an empty text, not an absent one.
    size_t n = static_cast<size_t>(length) - 1;
    if (remaining() < n) {
        long long left = static_cast<long long>(remaining());
        pos_ = start;
        fail("ReadUTF", "end of data, bytes left", left);
    }
    const char* p = reinterpret_cast<const char*>(take("ReadUTF", n));
    return utf8::sanitize(std::string_view(p, n));
}

int32_t ByteBuffer::ReadLength() {
    uint8_t b = *take("ReadLength", 1);
    if (b >= 0x80) return b - 0x80;
    // The marker shares its byte with the top bits of the length, so step back and read the whole
    // field as one number: 40 C8 gives 0x40C8 - 0x4000 = 200. The step also leaves the position at
    // the field's start if the rest is missing or the byte is invalid.
    --pos_;
    if (b >= 0x40) return getBig<int16_t>("ReadLength") - 0x4000;
    if (b >= 0x20) return getBig<int32_t>("ReadLength") - 0x20000000;
    fail("ReadLength", "invalid number", b);
}

int64_t ByteBuffer::GetStreamLen() const {
    if (mode_ == Mode::Closed) throw ByteBufferError("ByteBuffer GetStreamLen, buffer is closed");
    return static_cast<int64_t>(mode_ == Mode::Writer ? written_.size() : size_);
}

std::vector<uint8_t> ByteBuffer::ToBytes() {
    requireWriter("ToBytes");
    return written_;
}

// Writes land in memory at once, so only the mode check remains. CNetworkManager::SendMessage
// calls this first, and thereby refuses reader and closed buffers.
void ByteBuffer::Flush() { requireWriter("Flush"); }

int32_t ByteBuffer::StringBytesLen(std::string_view s) { return static_cast<int32_t>(utf8::sanitizedLength(s)); }

void ByteBuffer::Close() {
    mode_ = Mode::Closed;
    written_ = {};
    // Gives up this buffer's share only; other frames cut from the same chunk keep it alive.
    chunk_.reset();
    data_ = nullptr;
    size_ = pos_ = 0;
}

int64_t ByteBuffer::Position() const {
    if (mode_ == Mode::Closed) throw ByteBufferError("ByteBuffer Position, buffer is closed");
    return static_cast<int64_t>(pos_);
}

void ByteBuffer::SetPosition(int64_t position) {
    if (mode_ == Mode::Closed) throw ByteBufferError("ByteBuffer Position, buffer is closed");
    if (position < 0) fail("Position", "invalid position", position);
    // A position past the end is accepted: the next write fills the gap with zeros, while a reader
    // finds no bytes left there.
    pos_ = static_cast<size_t>(position);
}

// A view, not a copy: a later write may reallocate written_, and Close drops the content, so use
// it before either.
std::span<const uint8_t> ByteBuffer::contents() const {
    if (mode_ == Mode::Writer) return written_;
    return {data_, size_};
}

}  // namespace quillmoor
