-- The login screen, built from the real bundle and driven frame by frame.
local screen = require "game.screen"

-- Frames until `done()` holds. The bundle is read on a worker thread, which takes real time
-- however fast the frames go, so this gives up only after 30 seconds.
local function framesUntil(done)
    local deadline = os.time() + 30
    while not done() do
        if os.time() >= deadline then return false end
        Test.frames(1)
    end
    return true
end

local function find(path)
    return screen.root.transform:find(path).gameObject
end

describe("the login screen", function()
    local shown

    before_each(function()
        if not screen.root then
            screen.show(function(ok) shown = ok end)
            assert.is_true(framesUntil(function() return shown ~= nil end))
        end
    end)

    it("comes up from the game's bundle", function()
        assert.is_true(shown)
        assert.matches("Quillmoor", find("Title"):getComponent("UIRichText").text)
    end)

    it("brings the title in within 0.6 seconds of game time", function()
        Test.seconds(0.6)
        assert.are.same(Vector2.New(0, 200), find("Title").transform.anchoredPosition)
    end)

    it("greets the player when Play is pressed", function()
        local played = spy.new(function() end)
        screen.onPlay = played
        find("Play"):getComponent("Button"):press()
        assert.spy(played).was.called_with("guest")
        assert.are.equal("<color=#80ff80>Good luck, <b>guest</b>!</color>",
            find("Status"):getComponent("UIRichText").text)
    end)

    it("keeps the name typed once editing ends", function()
        local field = find("Name"):getComponent("InputField")
        field.text = "Ada"
        field.onEndEdit:invoke("Ada")
        assert.are.equal("Ada", Engine.Prefs.getString("playerName"))
    end)
end)
