-- The preferences the game keeps. Each test file has a data directory of its own, so the store
-- starts empty here.
local settings = require "game.settings"

describe("the game's settings", function()
    it("counts the launches", function()
        assert.are.equal(1, settings.countLaunch())
        assert.are.equal(2, settings.countLaunch())
        assert.are.equal(2, Engine.Prefs.getInt("launches"))
    end)

    it("remembers the player's name, and forgets an empty one", function()
        assert.are.equal("guest", settings.playerName())
        settings.setPlayerName("Ada")
        assert.are.equal("Ada", settings.playerName())
        settings.setPlayerName("")
        assert.is_false(Engine.Prefs.hasKey("playerName"))
        assert.are.equal("guest", settings.playerName())
    end)
end)
