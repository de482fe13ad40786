// A random program of reads over random bytes: every read either succeeds inside the data or
// raises ByteBufferError; nothing crashes or reads out of bounds.
#include "net/ByteBuffer.h"

#include <cstdint>
#include <cstdlib>

using quillmoor::ByteBuffer;
using quillmoor::ByteBufferError;

// Input: one byte n (program length, at most 31), n operation bytes, then the buffer's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t n = data[0] % 32;
    if (size < 1 + n) return 0;
    const uint8_t* program = data + 1;
    ByteBuffer buffer(std::vector<uint8_t>(data + 1 + n, data + size));
    const int64_t length = buffer.GetStreamLen();
    for (size_t i = 0; i < n; ++i) {
        uint8_t op = program[i];
        try {
            switch (op % 16) {
            case 0: buffer.ReadByte(); break;
            case 1: buffer.ReadBoolean(); break;
            case 2: buffer.ReadShort(); break;
            case 3: buffer.ReadInt(); break;
            case 4: buffer.ReadLong(); break;
            case 5: buffer.ReadFloat(); break;
            case 6: buffer.ReadDouble(); break;
            case 7: buffer.ReadString(); break;
            case 8: buffer.ReadBytes(); break;
            case 9: buffer.ReadBuffer(); break;
            case 10: buffer.ReadUTF(); break;
            case 11: buffer.ReadLength(); break;
            case 12: buffer.SetPosition(op / 16); break;
            case 13: buffer.SetPosition(length + op / 16); break;
            case 14: buffer.WriteByte(op); break;  // the wrong mode must fail cleanly
            case 15: if (op & 0x10) buffer.Close(); break;
            }
        } catch (const ByteBufferError&) {
        }
        if (!buffer.isClosed() && buffer.Position() < 0) std::abort();
    }
    return 0;
}
