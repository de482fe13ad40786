-- Tests of the demo's entry file, run headless by `quillmoor test build/demo-content` (the built
-- content, whose bundles the build makes) and by `make test`.
-- Each test loads the entry afresh and drives it as the shell does: luaMain.update every frame.

local function loadEntry()
    dofile(CGameUtil.LuaPath .. "/framework/luaMain.lua")
end

-- Frames with the main table's update, as the shell runs them.
local function frames(n)
    for _ = 1, n do
        luaMain:update()
        Test.frames(1)
    end
end

-- Frames until `done()` holds: at least `limit` frames and 30 seconds of real time, as the
-- bundles load on a worker thread, which a loaded machine may keep waiting while frames without
-- pacing fly by.
local function framesUntil(done, limit)
    local deadline = os.time() + 30
    local count = 0
    while not done() do
        if count >= limit and os.time() >= deadline then return false end
        frames(1)
        count = count + 1
    end
    return true
end

describe("the demo's entry file", function()
    local printed

    before_each(function()
        loadEntry()
        printed = spy.on(_G, "print")
    end)

    after_each(function()
        printed:revert()
    end)

    local function said(line)
        for _, call in ipairs(printed.calls) do
            if call.vals[1] == line then return true end
        end
        return false
    end

    it("leaves the main table that the shell calls", function()
        assert.is_table(luaMain)
        for _, name in ipairs({ "start", "update", "onApplicationQuit", "getAudioManager" }) do
            assert.is_function(luaMain[name], name)
        end
    end)

    it("builds its screen and its 3-D scene from its bundles, and counts the button's clicks", function()
        -- The hero screen, opened by itself without a window, would hide the first one.
        luaMain.opensHeroesHeadless = false
        luaMain:start()
        assert.is_true(framesUntil(function()
            return said("demo: the widget screen is up") and said("demo: the 3-D scene is up")
        end, 2000))
        local button = Engine.GameObject.find("Button"):getComponent("Button")
        button:press()
        button:press()
        local status = Engine.GameObject.find("Status"):getComponent("UIRichText")
        assert.matches("Button clicked 2 times", status.text)
    end)

    it("keeps its timer to game time", function()
        luaMain:start()
        frames(44)
        assert.is_false(said("demo: one second of game time has passed (at frame 44)"))
        frames(2)
        assert.spy(printed).was.called_with("demo: one second of game time has passed (at frame 45)")
    end)

    it("quits by itself after 90 frames without a window", function()
        local quit = stub(Engine.Application, "quit")
        luaMain:start()
        frames(89)
        assert.spy(quit).was_not.called()
        frames(1)
        quit:revert()
        assert.spy(quit).was.called(1)
    end)
end)
