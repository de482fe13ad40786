-- The server connection: connect, say hello, reconnect once after the first answer, and note how
-- the connection ends. The shell reports connection events to the main table (luaMain), which
-- hands them here, and every received frame to ProtocolManager.recieve.
local protocol = require "game.protocol"

local connection = { answers = 0, ended = nil, player = "guest", launches = 0 }

function connection.open(host, port, player, launches)
    connection.player, connection.launches = player, launches
    local network = CNetworkManager.Inst
    network:Init()
    network:SendConect(host, port)
end

local function sayHello()
    -- SendMessage puts the frame's length in front and leaves the buffer as it was.
    local hello = protocol.hello(connection.player, connection.launches)
    CNetworkManager.Inst:SendMessage(hello)
    hello:Close()
end

function connection.onConnected(id)
    print("game: connected (" .. id .. ")")
    sayHello()
end

function connection.onReconnected(id)
    print("game: reconnected (" .. id .. ")")
    sayHello()
end

-- 102: the connection broke or the server closed it; the reason says which.
function connection.onException(reason)
    print("game: the connection ended: " .. reason)
    connection.ended = reason
end

-- 103: a connect that failed; the shell does not pass the reason on.
function connection.onConnectFailed(id)
    print("game: could not connect (" .. id .. ")")
    connection.ended = "connect failed"
end

function connection.onMessage(buffer)
    local message, problem = protocol.read(buffer)
    if not message then
        print("game: " .. problem)
        return
    end
    connection.answers = connection.answers + 1
    print("game: the server said hello to " .. message.name)
    -- Once, to show it: the same server again, over a new connection.
    if connection.answers == 1 then CNetworkManager.Inst:SendReconnect() end
end

-- Received frames come here, one ByteBuffer a frame, positioned at the body's first byte.
ProtocolManager = {
    recieve = function(buffer) connection.onMessage(buffer) end,
}

return connection
