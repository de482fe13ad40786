-- The demo game's entry file. It shows the script host at work: what it finds at start, one line
-- per frame, a timer and a script routine from the bridge's support library, and a quit of its own.
local cjson = require "cjson"

local Time = Engine.Time
local Application = Engine.Application

luaMain = {}

local quitAtFrame = 90
local framesSeen = 0

function luaMain:start()
    print("demo: start, scripts in " .. CGameUtil.LuaPath)
    print("demo: content version " .. CGameUtil.GetLocalVersion())
    print("demo: md5 of 'quillmoor' is " .. CGameUtil.Md5("quillmoor"))
    print("demo: settings " .. cjson.encode({
        frameRate = Application.targetFrameRate,
        platform = Application.platform,
        version = Application.version,
    }))
    local big = int64.new("9007199254740993")
    print("demo: a 64-bit id survives the bridge: " .. int64.tostring(big))

    Timer.after(1.0, function()
        print(string.format("demo: one second of game time has passed (at frame %d)", framesSeen))
    end)
    Routine.start(function()
        Routine.waitFrames(30)
        print("demo: a script routine woke after waiting 30 frames")
    end)
end

-- Called without the table: there is no audio in the demo.
function luaMain.getAudioManager()
    return nil
end

function luaMain:update()
    framesSeen = framesSeen + 1
    print(string.format("demo: frame %d, game time %.3f s, frame time %.4f s", framesSeen, Time.time,
        Time.deltaTime))
    if framesSeen == quitAtFrame then
        print("demo: that is enough, quitting")
        Application.quit()
    end
end

function luaMain:onApplicationQuit()
    print(string.format("demo: quit after %d frames", framesSeen))
end
