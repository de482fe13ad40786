-- What the game remembers between runs: the player's name and how often it was started.
-- Engine.Prefs writes each value to disk as it is set.
local Prefs = Engine.Prefs

local settings = {}

function settings.countLaunch()
    local launches = Prefs.getInt("launches", 0) + 1
    Prefs.setInt("launches", launches)
    return launches
end

function settings.playerName()
    return Prefs.getString("playerName", "guest")
end

function settings.setPlayerName(name)
    if name == "" then Prefs.deleteKey("playerName") else Prefs.setString("playerName", name) end
end

return settings
