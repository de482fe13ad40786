-- The game's messages. A message is one frame on the wire; its body starts with a 16-bit message
-- id, and the fields of that message follow in the order written here.
local protocol = { HELLO = 1 }

-- HELLO: the player's name (a 2-byte length and UTF-8) and how often the game was started.
function protocol.hello(name, launches)
    local buffer = ByteBuffer.New()
    buffer:WriteShort(protocol.HELLO)
    buffer:WriteString(name)
    buffer:WriteInt(launches)
    return buffer
end

-- Reads one message body; nil and the reason for a message the game does not know.
function protocol.read(buffer)
    local id = buffer:ReadShort()
    if id == protocol.HELLO then
        return { id = id, name = buffer:ReadString(), launches = buffer:ReadInt() }
    end
    return nil, "unknown message " .. id
end

return protocol
