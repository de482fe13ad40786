// What scripts see of ByteBuffer: New() for a writer, New(bytes) for a reader over a Lua byte
// string, and every read and write; 64-bit values travel exactly (plain numbers or int64 cdata).
#include "net/ByteBufferLua.h"

#include "engine/lua/ClassBinder.h"
#include "net/ByteBuffer.h"

namespace quillmoor {

void registerByteBuffer(engine::LuaState& lua) {
    using B = ByteBuffer;
    auto bytesOf = [](std::string_view s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
    engine::ClassBinder<B>(lua, "ByteBuffer")
        .constructor([](std::optional<std::string_view> bytes) {
            return bytes ? std::make_shared<B>(*bytes) : std::make_shared<B>();
        })
        .function("GetStreamLen", &B::GetStreamLen)
        .function("Close", &B::Close)
        .function("WriteByte", &B::WriteByte)
        .function("WriteInt", &B::WriteInt)
        .function("WriteBoolean", &B::WriteBoolean)
        .function("WriteShort", &B::WriteShort)
        .function("WriteLong", &B::WriteLong)
        .function("WriteFloat", &B::WriteFloat)
        .function("WriteDouble", &B::WriteDouble)
        .function("WriteString", &B::WriteString)
        .function("WriteBytes", [bytesOf](B& b, std::string_view v) { b.WriteBytes(bytesOf(v)); })
        .function("WriteBytesWithoutLen", [bytesOf](B& b, std::string_view v) { b.WriteBytesWithoutLen(bytesOf(v)); })
        .function("WriteBuffer", &B::WriteBuffer)
        .function("ReadByte", &B::ReadByte)
        .function("ReadInt", &B::ReadInt)
        .function("ReadShort", &B::ReadShort)
        .function("ReadLong", &B::ReadLong)
        .function("ReadBoolean", &B::ReadBoolean)
        .function("ReadFloat", &B::ReadFloat)
        .function("ReadDouble", &B::ReadDouble)
        .function("ReadString", &B::ReadString)
        .function("ReadBytes", &B::ReadBytes)
        .function("ReadBuffer", &B::ReadBuffer)
        .function("ToBytes", &B::ToBytes)
        .function("Flush", &B::Flush)
        .function("StringBytesLen", [](B&, std::string_view s) { return B::StringBytesLen(s); })
        .function("ReadLength", &B::ReadLength)
        .function("ReadUTF", &B::ReadUTF)
        .function("WriteUTF", &B::WriteUTF)
        .function("WriteLength", &B::WriteLength);
}

}  // namespace quillmoor
