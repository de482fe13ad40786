// What scripts see of ByteBuffer: New() for a writer, New(bytes) for a reader over a Lua byte
// string, and every read and write; 64-bit values travel exactly (plain numbers or int64 cdata).
#include "net/ByteBufferLua.h"

#include "engine/lua/ClassBinder.h"
#include "net/ByteBuffer.h"

namespace quillmoor {

// Most methods are bound directly, since their argument types already fit. WriteBytes and
// WriteBytesWithoutLen need a lambda to turn a Lua string into a byte span, and the static
// StringBytesLen gets an unused object parameter so that it can be called on an instance. Position
// and SetPosition are not bound, so scripts work through a buffer strictly in sequence.
void registerByteBuffer(engine::LuaState& lua) {
    using B = ByteBuffer;
    // Reinterprets the string's bytes without copying, which is enough because the writes copy
    // them before returning. The lambdas below capture it by value, so they hold no reference to
    // this local.
    auto bytesOf = [](std::string_view s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
    engine::ClassBinder<B>(lua, "ByteBuffer")
        .constructor(
            [](std::optional<std::string_view> bytes) {
                // Presence decides, not length: an empty string gives a reader with nothing to
                // read, and only a missing argument gives a writer.
                return bytes ? std::make_shared<B>(*bytes) : std::make_shared<B>();
            },
            {"bytes"})
        .function("GetStreamLen", &B::GetStreamLen)
        .function("Close", &B::Close)
        .function("WriteByte", &B::WriteByte, {"v"})
        .function("WriteInt", &B::WriteInt, {"v"})
        .function("WriteBoolean", &B::WriteBoolean, {"v"})
        .function("WriteShort", &B::WriteShort, {"v"})
        .function("WriteLong", &B::WriteLong, {"v"})
        .function("WriteFloat", &B::WriteFloat, {"v"})
        .function("WriteDouble", &B::WriteDouble, {"v"})
        .function("WriteString", &B::WriteString, {"v"})
        .function("WriteBytes", [bytesOf](B& b, std::string_view v) { b.WriteBytes(bytesOf(v)); }, {"v"})
        .function("WriteBytesWithoutLen", [bytesOf](B& b, std::string_view v) { b.WriteBytesWithoutLen(bytesOf(v)); },
                  {"v"})
        .function("WriteBuffer", &B::WriteBuffer, {"v"})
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
        .function("StringBytesLen", [](B&, std::string_view s) { return B::StringBytesLen(s); }, {"s"})
        .function("ReadLength", &B::ReadLength)
        .function("ReadUTF", &B::ReadUTF)
        .function("WriteUTF", &B::WriteUTF, {"v"})
        .function("WriteLength", &B::WriteLength, {"len"});
}

}  // namespace quillmoor
