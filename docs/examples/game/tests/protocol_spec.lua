-- The game's messages byte by byte, and the frames the shell makes of them.
local protocol = require "game.protocol"

local function hex(bytes)
    return (bytes:gsub(".", function(c) return string.format("%02X ", c:byte()) end):gsub(" $", ""))
end

describe("the HELLO message", function()
    it("is the id, the name with a 2-byte length, and a 4-byte count, all big-endian", function()
        local hello = protocol.hello("Ada", 2)
        assert.are.equal("00 01 00 03 41 64 61 00 00 00 02", hex(hello:ToBytes()))
    end)

    it("reads back what was written", function()
        local body = protocol.hello("Zoë", 70000):ToBytes()
        assert.are.same({ id = 1, name = "Zoë", launches = 70000 }, protocol.read(ByteBuffer.New(body)))
    end)

    it("names a message it does not know", function()
        local other = ByteBuffer.New()
        other:WriteShort(9)
        local message, problem = protocol.read(ByteBuffer.New(other:ToBytes()))
        assert.is_nil(message)
        assert.are.equal("unknown message 9", problem)
    end)
end)

describe("a frame's length in front of its body", function()
    local function prefix(length)
        local buffer = ByteBuffer.New()
        local size = buffer:WriteLength(length)
        return hex(buffer:ToBytes()), size
    end

    it("takes one, two or four bytes", function()
        assert.are.same({ "80", 1 }, { prefix(0) })
        assert.are.same({ "8B", 1 }, { prefix(11) })       -- the HELLO of "Ada" above
        assert.are.same({ "FF", 1 }, { prefix(127) })
        assert.are.same({ "40 80", 2 }, { prefix(128) })
        assert.are.same({ "40 C8", 2 }, { prefix(200) })
        assert.are.same({ "7F FF", 2 }, { prefix(16383) })
        assert.are.same({ "20 00 40 00", 4 }, { prefix(16384) })
        assert.are.same({ "3F FF FF FF", 4 }, { prefix(0x1FFFFFFF) })
    end)

    it("refuses a length it cannot carry", function()
        assert.has_error(function() ByteBuffer.New():WriteLength(0x20000000) end,
            "ByteBuffer WriteLength, invalid len:536870912")
    end)

    it("reads back from any of its forms", function()
        assert.are.equal(5, ByteBuffer.New("\x85"):ReadLength())
        assert.are.equal(5, ByteBuffer.New("\x40\x05"):ReadLength())
        assert.are.equal(200, ByteBuffer.New("\x40\xC8"):ReadLength())
    end)
end)

describe("the byte buffer's other encodings", function()
    local function written(write)
        local buffer = ByteBuffer.New()
        write(buffer)
        return hex(buffer:ToBytes())
    end

    it("writes each field as the server reads it", function()
        assert.are.equal("01", written(function(b) b:WriteBoolean(true) end))
        assert.are.equal("FF FE", written(function(b) b:WriteShort(-2) end))
        assert.are.equal("00 00 00 00 00 00 00 2A", written(function(b) b:WriteLong(42) end))
        assert.are.equal("3F 80 00 00", written(function(b) b:WriteFloat(1.0) end))
        assert.are.equal("3F F0 00 00 00 00 00 00", written(function(b) b:WriteDouble(1.0) end))
        assert.are.equal("84 61 62 63", written(function(b) b:WriteUTF("abc") end))
        assert.are.equal("80", written(function(b) b:WriteUTF(nil) end))
        -- The one little-endian count: byte arrays going out.
        assert.are.equal("02 00 00 00 AA BB", written(function(b) b:WriteBuffer("\xAA\xBB") end))
    end)

    it("reads byte arrays coming in with a big-endian count", function()
        assert.are.equal("\xAA\xBB", ByteBuffer.New("\x00\x00\x00\x02\xAA\xBB"):ReadBuffer())
    end)

    it("keeps 64-bit ids exact", function()
        local buffer = ByteBuffer.New()
        buffer:WriteLong(int64.new("9007199254740993"))
        local id = ByteBuffer.New(buffer:ToBytes()):ReadLong()
        assert.are.equal("9007199254740993", int64.tostring(id))
    end)
end)
