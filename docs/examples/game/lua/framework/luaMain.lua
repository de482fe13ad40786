-- The example game's entry. It counts the launch, shows the login screen, logs in through the
-- host and, when it is given a server (`quillmoor dev game -- HOST PORT`), talks to it. Headless,
-- it quits once all of that is done.
local settings = require "game.settings"
local screen = require "game.screen"
local login = require "game.login"
local connection = require "game.connection"

luaMain = {}

local arguments = Engine.Application.arguments
local server = { host = arguments[1], port = tonumber(arguments[2]) }
local finished = false

function luaMain:start()
    local launches = settings.countLaunch()
    print("game: launch " .. launches .. ", content " .. CGameUtil.GetLocalVersion())
    screen.show(function(ok)
        if ok then screen.setStatus("Launch <b>" .. launches .. "</b>") end
    end)
    login.start()
    if server.host and server.port then
        connection.open(server.host, server.port, settings.playerName(), launches)
    end
end

function luaMain:update()
    if finished then return end
    if screen.root and login.uid and (connection.ended or not server.port) then
        finished = true
        print("game: all done")
        if Engine.Application.isHeadless then Engine.Application.quit(0) end
    end
end

-- The connection events, by the names the shell calls them (note the capital O of the last two).
function luaMain:onConnectServer(id) connection.onConnected(id) end
function luaMain:onDisconnectServer(id) connection.onConnectFailed(id) end
function luaMain:OnReconnectServer(id) connection.onReconnected(id) end
function luaMain:OnConnectException(reason) connection.onException(reason) end
function luaMain:onUserDisconnectServer(id) print("game: disconnected on purpose (" .. id .. ")") end

-- Under `quillmoor dev`: an edited module was loaded again; take the new one.
function luaMain:onReload(name)
    if name == "game.settings" then settings = require "game.settings" end
end

function luaMain:onApplicationQuit()
    print("game: bye")
end
