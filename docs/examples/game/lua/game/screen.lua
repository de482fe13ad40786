-- The login screen: a template from the game's UI bundle with a title, a name field, a Play
-- button and a status line. A routine waits for the bundle; a tween brings the title in.
local settings = require "game.settings"
local fanfare = require "game.fanfare"

local screen = { root = nil, clicks = 0, onPlay = nil }

local function find(path)
    return screen.root.transform:find(path).gameObject
end

-- Rich text: the status line is a UIRichText, so its text may carry markup.
function screen.setStatus(text)
    if screen.root then find("Status"):getComponent("UIRichText").text = text end
end

local function build(bundle)
    screen.root = bundle:loadAsset("Login.template"):instantiate()

    local name = find("Name"):getComponent("InputField")
    name.text = settings.playerName()
    name.onEndEdit:addListener(function(text) settings.setPlayerName(text) end)

    find("Play"):getComponent("Button").onClick:addListener(function()
        screen.clicks = screen.clicks + 1
        screen.setStatus("<color=#80ff80>Good luck, <b>" .. name.text .. "</b>!</color>")
        fanfare.play(find("Play"), find("Status"))
        if screen.onPlay then screen.onPlay(name.text) end
    end)

    -- The title drops in from above the screen and settles with a little overshoot.
    local title = find("Title").transform
    local settled = title.anchoredPosition
    title.anchoredPosition = Vector2.New(settled.x, settled.y + 200)
    Tween.to(function() return title.anchoredPosition end,
             function(v) title.anchoredPosition = v end, settled, 0.6)
        :setEase(Tween.Ease.OutBack)
        :onComplete(function() print("game: the title is in place") end)
end

-- Starts loading; `done(ok)` is called once the screen is up, or could not be made.
function screen.show(done)
    Routine.start(function()
        local request = Engine.AssetBundle.loadFromFileAsync(CGameUtil.AbOriginPath .. "bundles/game_ui.bundle")
        while not request.isDone do Routine.waitFrames(1) end
        if not request.assetBundle then
            print("game: no UI bundle: " .. tostring(request.error))
            if done then done(false) end
            return
        end
        build(request.assetBundle)
        print("game: the login screen is up")
        if done then done(true) end
    end)
end

return screen
