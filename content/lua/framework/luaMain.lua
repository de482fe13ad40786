-- The demo game's entry file. It shows the script host at work: what it finds at start, a line now
-- and then, a timer, a script routine from the bridge's support library, a screen of widgets from
-- an asset bundle (rich text, a button, a slider, a toggle and an input field) with tweens on it
-- (a sequence of moves and fades, a yoyo loop, a text reveal, a shake on a click with press
-- feedback), a 3-D scene with an animated character, a click sound from a sound bundle, a small
-- battle in a corner of the screen (demo/battle.lua), a second screen of ten thousand heroes in a
-- virtualised grid with tabs (demo/heroList.lua, opened by a button; without a window it opens by
-- itself and slides to the end), and, without a window, a quit of its own.
local cjson = require "cjson"
local battle = require "demo.battle"
local heroList = require "demo.heroList"

local Time = Engine.Time
local Application = Engine.Application

luaMain = {}

local quitAtFrame = 90
local framesSeen = 0

-- The demo screen: a template in an asset bundle, its controls bound to the functions below.
local screen = { request = nil, root = nil, status = nil, clicks = 0 }
local tweens = DoTweenHelper.New()
local Ease = Tween.Ease

local function setStatus(text)
    if screen.status then screen.status.text = "<outline=1,0,#000000>" .. text .. "</outline>" end
end

-- The 3-D scene behind the screen: a template with the camera, lights, sparks and the comet's
-- orbit, and what is easier said in code: the model, the ground sprite, the unit and the
-- animated character.
local scene3d = { request = nil, orbit = nil, unit = nil, marked = false }

-- The character: a skinned figure whose animator has two states, Idle and Walk, chosen by its
-- "walking" parameter. The script stands it still and walks it to and fro in turn.
local character = { object = nil, animator = nil, walking = false, heading = 1, switchAt = 1 }
local walkSpeed, walkLimit = 1.1, 1.4

local function placeCharacter(bundle, parent)
    local figure = bundle:loadAsset("Character.glb"):instantiate(parent)
    figure.transform.localPosition = Vector3.New(0, 0, -3)
    character.animator = figure:addComponent("Animator")
    character.animator.runtimeAnimatorController = "Character.controller"
    character.object = figure
end

local function updateCharacter()
    if not character.animator then return end
    local now = Time.time
    if now >= character.switchAt then
        character.walking = not character.walking
        character.animator:setBool("walking", character.walking)
        character.switchAt = now + (character.walking and 3 or 2)
        print(character.walking and "demo: the character walks" or "demo: the character stands")
    end
    local t = character.object.transform
    if not character.walking then
        t.localEulerAngles = Vector3.New(0, 0, 0)  -- facing the camera
        return
    end
    local p = t.localPosition
    local x = p.x + character.heading * walkSpeed * Time.deltaTime
    if math.abs(x) > walkLimit then
        character.heading = -character.heading
        x = math.max(-walkLimit, math.min(walkLimit, x))
    end
    t.localPosition = Vector3.New(x, p.y, p.z)
    t.localEulerAngles = Vector3.New(0, -90 * character.heading, 0)  -- facing the way it walks
end

local function buildScene(bundle)
    -- Loading a shader file makes its shader known by the name it declares.
    bundle:loadAsset("Unit.glsl")
    bundle:loadAsset("EUnlitOutline.glsl")
    local root = bundle:loadAsset("DemoScene.template"):instantiate()
    scene3d.orbit = root.transform:find("Orbit")

    local crate = bundle:loadAsset("Crate.glb"):instantiate(root.transform)
    crate.transform.localPosition = Vector3.New(-2.7, 0.55, -0.2)
    crate.transform.localEulerAngles = Vector3.New(0, 25, 0)

    local ground = Engine.GameObject.New("Ground")
    ground.transform:setParent(root.transform)
    ground.transform.localEulerAngles = Vector3.New(90, 0, 0)
    local terrain = ground:addComponent("SpriteRenderer")
    terrain.sprite = Engine.Sprite.Create(bundle:loadAsset("Terrain.png"), Rect.New(0, 0, 128, 128),
        Vector2.New(0.5, 0.5), 14)
    terrain.sortingLayerName = "Terrain"

    local unit = Engine.GameObject.CreatePrimitive(Engine.PrimitiveType.Sphere)
    unit.transform:setParent(root.transform)
    unit.transform.localPosition = Vector3.New(2.7, 0.8, 0.4)
    unit.transform.localScale = Vector3.New(1.2, 1.2, 1.2)
    local body = unit:getComponent("MeshRenderer")
    body.sharedMaterial = bundle:loadAsset("Unit.mat")
    scene3d.unit = body.material  -- its own copy: other units of the material stay as they are

    placeCharacter(bundle, root.transform)
    print("demo: the 3-D scene is up")
end

-- The button marks the unit: a rim light and a red tint, and off again on the next click.
local function markUnit()
    local unit = scene3d.unit
    if not unit then return end
    scene3d.marked = not scene3d.marked
    unit:setFloat("_Rimpower", scene3d.marked and 1.6 or 0)
    unit:setFloat("_Debuffpower", scene3d.marked and 1 or 0)
end

function screen:onClick(go)
    markUnit()
    self.clicks = self.clicks + 1
    setStatus(string.format("<gradient=#ffffff,#80c0ff>%s clicked %d times</gradient>", go.name, self.clicks))
    -- The button shrinks while pressed (its ClickEffect); a click shakes it.
    if self.shake then tweens:Kill(self.shake) end
    self.shake = tweens:ShakePos(go, 0.4, 6)
end

-- The second screen's bundle; the button opens the screen once it is there.
local heroes = { request = nil, bundle = nil, opened = false }

function screen:onHeroes(go)
    if not heroes.bundle then return end
    heroes.opened = true
    self.root:setActive(false)
    heroList.open(heroes.bundle, function() screen.root:setActive(true) end)
end

function screen:onSlide(value, go)
    setStatus(string.format("%s at <color=#ffcc00>%.0f</color>", go.name, value))
end

function screen:onToggle(go, isOn)
    setStatus(go.name .. (isOn and " on" or " off"))
end

function screen:onType(text)
    setStatus("typed: " .. text)
end

local function find(path)
    return screen.root.transform:find(path).gameObject
end

-- The tween showcase: a square going round in a sequence of moves and fades, a badge pulsing in a
-- yoyo loop, and the subtitle typed out.
local function startShowcase()
    local mover = find("Mover")
    local image = mover:getComponent("Image")
    local round = Tween.sequence()
    round:append(tweens:Move(mover, Vector2.New(-330, -150), Ease.InOutQuad, 0.8, nil))
    round:join(tweens:Fade(mover, 0.3, 0.8, nil))
    round:append(tweens:Move(mover, Vector2.New(-250, -150), Ease.OutBack, 0.4, nil))
    BridgeToLua.TweenInterval(round, 0.2)
    BridgeToLua.TweenTo(round, 0, 1, 0.6, function(v) image.color = Color.New(0.3 + 0.7 * v, 0.9, 0.6, 0.3 + 0.7 * v) end,
        function() print("demo: the square is lit again") end)
    round:append(tweens:Move(mover, Vector2.New(-330, 70), Ease.InOutQuad, 0.8, nil))
    BridgeToLua.TweenCallback(round, function() print("demo: the square went round") end)
    round:setLoops(-1)

    tweens:ScaleXYZLoop(find("Pulse"), Vector3.New(1.3, 1.3, 1), Ease.InOutSine, 0.5, 0, -1, nil, Tween.LoopType.Yoyo)

    local subtitle = find("Subtitle")
    local text = subtitle:getComponent("UIRichText").text
    subtitle:getComponent("UIRichText").text = ""
    tweens:ChineseText(subtitle, text, 1.2, function() print("demo: the subtitle is typed out") end, true, Ease.Linear)
    print("demo: the tween showcase is running")
end

local function showScreen(bundle)
    local template = bundle:loadAsset("DemoScreen")
    screen.root = template:instantiate()
    screen.status = find("Status"):getComponent("UIRichText")
    local panel = screen.root:getComponent("CUIBase")
    panel.luaTab = screen
    panel:AddClick(find("Button"), screen.onClick, screen, "-1")
    panel:AddClick(find("ListButton"), screen.onHeroes, screen, "-1")
    panel:AddSliderOnValueChanged(find("Slider"), screen.onSlide, screen)
    panel:AddToggleOnVlaueChanged(find("Toggle"), screen.onToggle, screen)
    panel:AddInputFieldOnValueChanged(find("Input"), screen.onType, screen)
    print("demo: the widget screen is up")
    startShowcase()
end

function luaMain:start()
    print("demo: start, scripts in " .. CGameUtil.LuaPath)
    print("demo: content version " .. CGameUtil.GetLocalVersion())
    print("demo: md5 of 'quillmoor' is " .. CGameUtil.Md5("quillmoor"))
    print("demo: settings " .. cjson.encode({
        frameRate = Application.targetFrameRate,
        platform = Application.platform,
        version = Application.version,
    }))
    screen.request = Engine.AssetBundle.loadFromFileAsync(CGameUtil.AbOriginPath .. "bundles/demo_ui.bundle")
    scene3d.request = Engine.AssetBundle.loadFromFileAsync(CGameUtil.AbOriginPath .. "bundles/demo_scene.bundle")
    battle.load(CGameUtil.AbOriginPath .. "bundles/demo_battle.bundle")
    heroes.request = Engine.AssetBundle.loadFromFileAsync(CGameUtil.AbOriginPath .. "bundles/demo_list.bundle")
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

-- The demo's sounds: clips from the sound bundle, played once each over whatever is playing by
-- one source. The shell asks for the audio manager without the table (a plain call) and calls
-- playSound on it as a method, for example with "buttonClickCommon" when a button is clicked.
local audio = { request = nil, bundle = nil, source = nil, clips = {} }

function audio:playSound(name, force)
    if not self.bundle then return end
    local clip = self.clips[name]
    if clip == nil then
        clip = self.bundle:loadAsset(name) or false
        self.clips[name] = clip
    end
    if clip then self.source:playOneShot(clip) end
end

function luaMain.getAudioManager()
    audio.request = Engine.AssetBundle.loadFromFileAsync(CGameUtil.AbOriginPath .. "bundles/demo_audio.bundle")
    audio.source = Engine.GameObject.New("DemoSounds"):addComponent("AudioSource")
    return audio
end

local function finishAudioLoad()
    local request = audio.request
    if request and request.isDone then
        audio.request = nil
        audio.bundle = request.assetBundle
        if not audio.bundle then print("demo: no sounds: " .. tostring(request.error)) end
    end
end

function luaMain:update()
    framesSeen = framesSeen + 1
    if framesSeen == 1 or framesSeen % 45 == 0 then
        print(string.format("demo: frame %d, game time %.3f s, frame time %.4f s", framesSeen, Time.time,
            Time.deltaTime))
    end
    if framesSeen == quitAtFrame then
        if Application.isHeadless then
            print("demo: that is enough, quitting")
            Application.quit()
        else
            print("demo: the screen stays until you close its window")
        end
    end
    finishAudioLoad()
    local heroRequest = heroes.request
    if heroRequest and heroRequest.isDone then
        heroes.request = nil
        heroes.bundle = heroRequest.assetBundle
        if not heroes.bundle then print("demo: no hero screen: " .. tostring(heroRequest.error)) end
    end
    -- Without a window nobody clicks: the hero screen opens by itself and slides to its end
    -- (unless a test of the first screen turns that off).
    if Application.isHeadless and luaMain.opensHeroesHeadless ~= false and not heroes.opened and heroes.bundle and screen.root and framesSeen >= 30 then
        screen:onHeroes()
        heroList.slideToEnd()
    end
    heroList.update()
    if scene3d.orbit then
        scene3d.orbit.localEulerAngles = Vector3.New(0, Time.time * 90, 0)
    end
    updateCharacter()
    local sceneRequest = scene3d.request
    if sceneRequest and sceneRequest.isDone then
        scene3d.request = nil
        if sceneRequest.assetBundle then
            buildScene(sceneRequest.assetBundle)
        else
            print("demo: no 3-D scene: " .. tostring(sceneRequest.error))
        end
    end
    battle.update()
    local request = screen.request
    if request and request.isDone then
        screen.request = nil
        if request.assetBundle then
            showScreen(request.assetBundle)
        else
            print("demo: no widget screen: " .. tostring(request.error))
        end
    end
end

function luaMain:onApplicationQuit()
    print(string.format("demo: quit after %d frames", framesSeen))
end
