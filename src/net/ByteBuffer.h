#pragma once
// A binary message: written field by field (writer mode, created empty) or read field by field
// (reader mode, created over received bytes). Numbers are big-endian; the one little-endian
// field is the count that WriteBytes puts in front of outgoing byte arrays.
//
// Every failure throws ByteBufferError whose text names the class, the operation and the
// offending number. A failing read consumes nothing; bytes written before a failing step stay.
#include "engine/base/ExactTextError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// Its texts are fixed (scripts may match them), wherever the error surfaces: a send through the
// network manager reports the framing error of the buffer as it stands.
class ByteBufferError : public engine::ExactTextError {
public:
    using engine::ExactTextError::ExactTextError;
};

class ByteBuffer {
public:
    // Writer mode.
    ByteBuffer() = default;
    // Reader mode over a copy of `bytes`.
    explicit ByteBuffer(std::vector<uint8_t> bytes);
    explicit ByteBuffer(std::string_view bytes);
    // Reader mode over `size` bytes at `offset` of a shared, immutable chunk: many frames cut
    // from one read share one allocation.
    ByteBuffer(std::shared_ptr<const std::vector<uint8_t>> chunk, size_t offset, size_t size);

    bool isWriter() const { return mode_ == Mode::Writer; }
    bool isReader() const { return mode_ == Mode::Reader; }
    bool isClosed() const { return mode_ == Mode::Closed; }

    void WriteByte(uint8_t v);
    void WriteBoolean(bool v);
    void WriteShort(int16_t v);
    void WriteInt(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // Signed 16-bit big-endian byte count, then the text; invalid UTF-8 is written as U+FFFD.
    // More than 32767 bytes is refused (nothing written).
    void WriteString(std::string_view v);
    // Variable-length length of (n + 1), then the n bytes; an absent text is the length 0.
    // The text must be valid UTF-8.
    void WriteUTF(std::optional<std::string_view> v);
    // 4-byte little-endian count, then the bytes.
    void WriteBytes(std::span<const uint8_t> v);
    void WriteBuffer(std::string_view v);
    void WriteBytesWithoutLen(std::span<const uint8_t> v);
    // 0 ≤ len ≤ 0x1FFFFFFF in 1, 2 or 4 bytes; returns how many it wrote.
    int WriteLength(int32_t len);

    uint8_t ReadByte();
    bool ReadBoolean();
    int16_t ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    // 4-byte big-endian count, then up to that many bytes (fewer when fewer are left).
    std::vector<uint8_t> ReadBytes();
    std::string ReadBuffer();
    // Absent for the length 0.
    std::optional<std::string> ReadUTF();
    int32_t ReadLength();

    int64_t GetStreamLen() const;
    std::vector<uint8_t> ToBytes();
    void Flush();
    // The bytes WriteString writes for `s`, without its count.
    static int32_t StringBytesLen(std::string_view s);
    // Ends the buffer's use: every later operation fails (closing again does nothing).
    void Close();

    int64_t Position() const;
    void SetPosition(int64_t position);

    // The whole content regardless of mode and position; empty once closed.
    std::span<const uint8_t> contents() const;

    // Bounds of the variable-length length.
    static constexpr int32_t kMaxLength = 0x1FFFFFFF;
    static constexpr int32_t kMaxStringBytes = 0x7FFF;

private:
    enum class Mode : uint8_t { Writer, Reader, Closed };

    void requireWriter(const char* op) const;
    // Checks the mode and that `n` bytes are left; returns the read position.
    const uint8_t* take(const char* op, size_t n);
    void put(const void* bytes, size_t n);
    template <class T>
    void putBig(T v);
    template <class T>
    T getBig(const char* op);
    size_t remaining() const { return size_ > pos_ ? size_ - pos_ : 0; }

    Mode mode_ = Mode::Writer;
    std::vector<uint8_t> written_;                   // writer mode
    std::shared_ptr<const std::vector<uint8_t>> chunk_;  // reader mode
    const uint8_t* data_ = nullptr;                  // reader mode: first byte of the content
    size_t size_ = 0;                                // reader mode: content length
    size_t pos_ = 0;
};

}  // namespace quillmoor
