#include "net/ByteBuffer.h"
#include "net/Converter.h"
#include "net/NetTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace quillmoor {
namespace {

using nettest::bytes;
using nettest::hex;

std::string written(const std::function<void(ByteBuffer&)>& write) {
    ByteBuffer b;
    write(b);
    return hex(b.ToBytes());
}

template <class F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const ByteBufferError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(ByteBufferTest, FieldEncodings) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        const char* expected;
    } cases[] = {
        {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, "00 00 00 01"},
        {"int min", [](ByteBuffer& b) { b.WriteInt(std::numeric_limits<int32_t>::min()); }, "80 00 00 00"},
        {"short -2", [](ByteBuffer& b) { b.WriteShort(-2); }, "FF FE"},
        {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); }, "01 02 03 04 05 06 07 08"},
        {"long -1", [](ByteBuffer& b) { b.WriteLong(-1); }, "FF FF FF FF FF FF FF FF"},
        {"float 1", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, "3F 80 00 00"},
        {"double 1", [](ByteBuffer& b) { b.WriteDouble(1.0); }, "3F F0 00 00 00 00 00 00"},
        {"bool", [](ByteBuffer& b) { b.WriteBoolean(true), b.WriteBoolean(false); }, "01 00"},
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, "AB"},
        {"string abc", [](ByteBuffer& b) { b.WriteString("abc"); }, "00 03 61 62 63"},
        {"string lone surrogate", [](ByteBuffer& b) { b.WriteString("a\xED\xA0\x80"); }, "00 04 61 EF BF BD"},
        {"string bad byte", [](ByteBuffer& b) { b.WriteString("\xFF"); }, "00 03 EF BF BD"},
        {"utf absent", [](ByteBuffer& b) { b.WriteUTF(std::nullopt); }, "80"},
        {"utf empty", [](ByteBuffer& b) { b.WriteUTF(""); }, "81"},
        {"utf abc", [](ByteBuffer& b) { b.WriteUTF("abc"); }, "84 61 62 63"},
        {"bytes (little-endian count)", [](ByteBuffer& b) { b.WriteBytes(bytes("AA BB")); }, "02 00 00 00 AA BB"},
        {"buffer", [](ByteBuffer& b) { b.WriteBuffer(std::string("\x00\x01", 2)); }, "02 00 00 00 00 01"},
        {"bytes without len", [](ByteBuffer& b) { b.WriteBytesWithoutLen(bytes("AA BB")); }, "AA BB"},
    };
    for (const auto& c : cases) EXPECT_EQ(written(c.write), c.expected) << c.name;

    ByteBuffer b;
    b.WriteUTF(std::string(126, 'x'));  // 127 with the +1: still one byte
    EXPECT_EQ(b.ToBytes()[0], 0xFF);
    ByteBuffer two;
    two.WriteUTF(std::string(127, 'x'));
    auto out = two.ToBytes();
    ASSERT_EQ(out.size(), 129u);
    EXPECT_EQ(hex(std::span(out).first(2)), "40 80");
}

TEST(ByteBufferTest, WriteLengthForms) {
    struct Case {
        int32_t len;
        const char* expected;
        int count;
    } cases[] = {{0, "80", 1},          {127, "FF", 1},          {128, "40 80", 2},
                 {16383, "7F FF", 2},   {16384, "20 00 40 00", 4}, {0x1FFFFFFF, "3F FF FF FF", 4}};
    for (const auto& c : cases) {
        ByteBuffer b;
        EXPECT_EQ(b.WriteLength(c.len), c.count) << c.len;
        EXPECT_EQ(hex(b.ToBytes()), c.expected) << c.len;
        ByteBuffer r(b.ToBytes());
        EXPECT_EQ(r.ReadLength(), c.len);
        EXPECT_EQ(r.Position(), c.count);
    }
    for (int32_t bad : {0x20000000, -1, std::numeric_limits<int32_t>::min()}) {
        ByteBuffer b;
        b.WriteByte(7);
        EXPECT_EQ(errorOf([&] { b.WriteLength(bad); }), "ByteBuffer WriteLength, invalid len:" + std::to_string(bad));
        EXPECT_EQ(hex(b.ToBytes()), "07") << "nothing written for " << bad;
    }
}

TEST(ByteBufferTest, ReadLengthAcceptsLongFormsAndRejectsLowBytes) {
    ByteBuffer two(bytes("40 05"));
    EXPECT_EQ(two.ReadLength(), 5);
    ByteBuffer four(bytes("20 00 00 05"));
    EXPECT_EQ(four.ReadLength(), 5);

    ByteBuffer bad(bytes("AA 1F"));
    bad.ReadByte();
    EXPECT_EQ(errorOf([&] { bad.ReadLength(); }), "ByteBuffer ReadLength, invalid number:31");
    EXPECT_EQ(bad.Position(), 1) << "stays on the bad byte";

    ByteBuffer cut(bytes("20 00"));
    EXPECT_NE(errorOf([&] { cut.ReadLength(); }), "(no error)");
    EXPECT_EQ(cut.Position(), 0);
}

TEST(ByteBufferTest, ReadsMatchWrites) {
    ByteBuffer w;
    w.WriteByte(200);
    w.WriteBoolean(true);
    w.WriteShort(std::numeric_limits<int16_t>::min());
    w.WriteInt(-123456789);
    w.WriteLong(std::numeric_limits<int64_t>::min());
    w.WriteLong(std::numeric_limits<int64_t>::max());
    w.WriteFloat(-0.15625f);
    w.WriteDouble(std::numeric_limits<double>::infinity());
    w.WriteString("h\xC3\xA9llo");
    w.WriteUTF("\xE4\xB8\xAD");
    w.WriteUTF(std::nullopt);
    w.WriteLength(300);

    ByteBuffer r(w.ToBytes());
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadShort(), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(r.ReadInt(), -123456789);
    EXPECT_EQ(r.ReadLong(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(r.ReadLong(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(r.ReadFloat(), -0.15625f);
    EXPECT_TRUE(std::isinf(r.ReadDouble()));
    EXPECT_EQ(r.ReadString(), "h\xC3\xA9llo");
    EXPECT_EQ(r.ReadUTF(), std::optional<std::string>("\xE4\xB8\xAD"));
    EXPECT_EQ(r.ReadUTF(), std::nullopt);
    EXPECT_EQ(r.ReadLength(), 300);
    EXPECT_EQ(r.Position(), r.GetStreamLen());
}

TEST(ByteBufferTest, ReaderEdgeCases) {
    EXPECT_TRUE(ByteBuffer(bytes("02")).ReadBoolean());
    EXPECT_EQ(ByteBuffer(bytes("81")).ReadUTF(), std::optional<std::string>(""));
    EXPECT_EQ(hex(ByteBuffer(bytes("00 00 00 02 AA BB")).ReadBytes()), "AA BB");

    // A count beyond the data gives what is left, and reserves nothing for the rest.
    ByteBuffer shortBytes(bytes("7F FF FF FF AA"));
    EXPECT_EQ(hex(shortBytes.ReadBytes()), "AA");
    EXPECT_EQ(errorOf([] { ByteBuffer(bytes("FF FF FF FF")).ReadBytes(); }), "ByteBuffer ReadBytes, invalid count:-1");

    EXPECT_EQ(ByteBuffer(bytes("00 02 61 FF")).ReadString(), "a\xEF\xBF\xBD") << "invalid UTF-8 reads as U+FFFD";
    EXPECT_EQ(errorOf([] { ByteBuffer(bytes("80 00")).ReadString(); }), "ByteBuffer ReadString, invalid count:-32768");
    ByteBuffer cutString(bytes("00 05 61"));
    EXPECT_EQ(errorOf([&] { cutString.ReadString(); }), "ByteBuffer ReadString, end of data, bytes left:1");
    EXPECT_EQ(cutString.Position(), 0);

    ByteBuffer end(bytes("00 01"));
    EXPECT_EQ(errorOf([&] { end.ReadInt(); }), "ByteBuffer ReadInt, end of data, bytes left:2");
    EXPECT_EQ(end.ReadShort(), 1) << "a failing read consumes nothing";
    EXPECT_EQ(errorOf([&] { end.ReadByte(); }), "ByteBuffer ReadByte, end of data, bytes left:0");
}

TEST(ByteBufferTest, Encoders) {
    EXPECT_EQ(ByteBuffer::StringBytesLen("abc"), 3);
    EXPECT_EQ(ByteBuffer::StringBytesLen("\xED\xB0\x80"), 3) << "lone low surrogate counts as U+FFFD";
    EXPECT_EQ(ByteBuffer::StringBytesLen("\xF0\x9F\x98\x80"), 4);

    ByteBuffer b;
    b.WriteByte(1);
    EXPECT_EQ(errorOf([&] { b.WriteUTF("ab\xED\xA0\x80"); }), "ByteBuffer WriteUTF, invalid UTF-8 at byte:2");
    EXPECT_EQ(hex(b.ToBytes()), "01");

    // The signed 16-bit count cannot carry more than 32767 bytes.
    b.WriteString(std::string(32767, 'a'));
    EXPECT_EQ(b.GetStreamLen(), 1 + 2 + 32767);
    EXPECT_EQ(errorOf([&] { b.WriteString(std::string(32768, 'a')); }),
              "ByteBuffer WriteString, string too long, bytes:32768");
    EXPECT_EQ(errorOf([&] { b.WriteString(std::string(16384, '\xFF')); }),
              "ByteBuffer WriteString, string too long, bytes:49152")
        << "counted after replacement";
    EXPECT_EQ(b.GetStreamLen(), 1 + 2 + 32767);
}

TEST(ByteBufferTest, ModesAndClose) {
    ByteBuffer w;
    w.WriteInt(5);
    EXPECT_EQ(hex(w.ToBytes()), "00 00 00 05");
    EXPECT_EQ(hex(w.ToBytes()), "00 00 00 05") << "ToBytes twice";
    EXPECT_EQ(w.GetStreamLen(), 4);
    EXPECT_EQ(errorOf([&] { w.ReadInt(); }), "ByteBuffer ReadInt, not a reader buffer");

    ByteBuffer r(bytes("01 02"));
    EXPECT_EQ(r.GetStreamLen(), 2);
    EXPECT_EQ(errorOf([&] { r.WriteByte(1); }), "ByteBuffer WriteByte, not a writer buffer");
    EXPECT_EQ(errorOf([&] { r.ToBytes(); }), "ByteBuffer ToBytes, not a writer buffer");
    EXPECT_EQ(errorOf([&] { r.Flush(); }), "ByteBuffer Flush, not a writer buffer");

    for (ByteBuffer* b : {&w, &r}) {
        b->Close();
        b->Close();
        EXPECT_EQ(errorOf([&] { b->ReadByte(); }), "ByteBuffer ReadByte, buffer is closed");
        EXPECT_EQ(errorOf([&] { b->WriteInt(1); }), "ByteBuffer WriteInt, buffer is closed");
        EXPECT_EQ(errorOf([&] { b->GetStreamLen(); }), "ByteBuffer GetStreamLen, buffer is closed");
    }
}

TEST(ByteBufferTest, PositionMovesTheWriter) {
    ByteBuffer w;
    w.WriteInt(0x01020304);
    w.SetPosition(1);
    w.WriteByte(0xAA);
    w.SetPosition(6);
    w.WriteByte(0xBB);
    EXPECT_EQ(hex(w.ToBytes()), "01 AA 03 04 00 00 BB");
    EXPECT_EQ(errorOf([&] { w.SetPosition(-1); }), "ByteBuffer Position, invalid position:-1");
}

TEST(ConverterTest, GetBigEndianStoresBigEndian) {
    int32_t i = Converter::GetBigEndian(int32_t{0x01020304});
    uint16_t s = Converter::GetBigEndian(uint16_t{0x0102});
    EXPECT_EQ(hex(std::span(reinterpret_cast<const uint8_t*>(&i), 4)), "01 02 03 04");
    EXPECT_EQ(hex(std::span(reinterpret_cast<const uint8_t*>(&s), 2)), "01 02");
}

}  // namespace
}  // namespace quillmoor
