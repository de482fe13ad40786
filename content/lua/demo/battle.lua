-- The demo's battle, in a corner of the screen: a unit runs back and forth across a small arena,
-- through a saw blade's track and past a flame tower with two nozzles; the blade and the flames
-- give it a rim light and a debuff tint from its script; it dashes now and then, leaving
-- after-images; a bullet spins along its track and clouds drift overhead; a monster idles, patrols,
-- runs after the unit and strikes it as its behaviour tree tells it (demo/monster.lua). The arena
-- is a template in its own bundle; the shapes that draw it are primitives added here.
local Monster = require "demo.monster"

local Time = Engine.Time

local battle = { request = nil, root = nil, monster = nil }

local hero = { name = "hero", unit = nil, body = nil, direction = 1, speed = 2.2, dashLeft = 0,
               nextDash = 2, nextImage = 0, afterimage = nil }
local saw = { name = "saw" }
local flames = { name = "flames", nozzles = {}, clock = 0 }
local bullet = { object = nil, clock = 0 }

local function material(shader, color)
    local m = Engine.Material.New(shader)
    m.color = color
    return m
end

-- A primitive drawing part of an object: a child shape, scaled, in its own material.
local function shape(parent, kind, scale, mat, position, angles)
    local part = Engine.GameObject.CreatePrimitive(kind)
    part.transform:setParent(parent, false)
    part.transform.localScale = scale
    if position then part.transform.localPosition = position end
    if angles then part.transform.localEulerAngles = angles end
    part:getComponent("MeshRenderer").sharedMaterial = mat
    return part
end

-- The unit's script: the blade and the flames mark it.
function hero:onTriggerEnter(other, go)
    local name = other.gameObject.name
    if name == "juchi" then
        print("demo: the hero ran into the saw blade")
        self.unit:SetRimLight(1.6, 1.2)
        self.unit:AddDebuffInfo(Color.New(0.9, 0.15, 0.2, 1), 1, 2, 1)
    elseif name == "fire" then
        print("demo: the hero walked through a flame")
        self.unit:AddDebuffInfo(Color.New(1, 0.55, 0.1, 1), 0.8, 1.5, 2)
    end
end

function saw:onTriggerEnter(other, go)
    print("demo: the saw blade cut " .. other.gameObject.name)
end

-- The tower reports its nozzles (left, top, right, bottom); each present one burns for a second
-- and then rests for its delay, its flame's trigger on while it burns.
function flames:setPenHuoTaInfo(leftValid, leftDelay, topValid, topDelay, rightValid, rightDelay, bottomValid, bottomDelay)
    local tower = self.tower
    local settings = { { "leftNozzle", leftValid, leftDelay }, { "topNozzle", topValid, topDelay },
                       { "rightNozzle", rightValid, rightDelay }, { "bottomNozzle", bottomValid, bottomDelay } }
    self.nozzles = {}
    for _, s in ipairs(settings) do
        if s[2] == 1 then
            local fire = tower[s[1]]
            self.nozzles[#self.nozzles + 1] = { particles = fire.gameObject:getComponent("ParticleSystem"),
                                                collider = fire.gameObject:getComponent("BoxCollider"), delay = s[3] }
        end
    end
    print(string.format("demo: the flame tower has %d nozzles", #self.nozzles))
end

local function updateFlames(dt)
    flames.clock = flames.clock + dt
    for _, nozzle in ipairs(flames.nozzles) do
        local period = 1 + nozzle.delay
        local burning = (flames.clock % period) < 1
        if burning ~= nozzle.collider.enabled then
            nozzle.collider.enabled = burning
            if burning then nozzle.particles:play() else nozzle.particles:stop() end
        end
    end
end

-- A dash leaves a copy of the unit's pose every interval, fading out on its own.
local function leaveAfterimage()
    local body = hero.body
    local copy = Engine.GameObject.New("HeroAfterimage")
    copy.hideFlags = 61
    copy:addComponent("MeshFilter").sharedMesh = body:getComponent("MeshFilter").sharedMesh
    copy:addComponent("MeshRenderer").sharedMaterial = body:getComponent("MeshRenderer").sharedMaterial
    copy.transform.position = body.transform.position
    copy.transform.rotation = body.transform.rotation
    copy.transform.localScale = body.transform.lossyScale
    copy:addComponent("CAfterimageFadeOut")
end

local function updateHero(dt)
    local t = hero.object.transform
    local speed = hero.speed
    hero.nextDash = hero.nextDash - dt
    if hero.nextDash <= 0 then
        hero.nextDash = 3
        hero.dashLeft = 0.4
    end
    if hero.dashLeft > 0 then
        hero.dashLeft = hero.dashLeft - dt
        speed = speed * 3
        hero.nextImage = hero.nextImage - dt
        if hero.afterimage.isValid and hero.nextImage <= 0 then
            hero.nextImage = hero.afterimage.interval
            leaveAfterimage()
        end
    end
    local step = Vector3.New(hero.direction * speed * dt, 0, 0)
    if hero.controller then
        hero.controller:move(Vector3.New(step.x, -9.8 * dt, 0))
    else
        t.localPosition = t.localPosition + step
    end
    local x = t.localPosition.x
    if (x > 6 and hero.direction > 0) or (x < -6 and hero.direction < 0) then hero.direction = -hero.direction end
end

-- The bullet flies its track again every two seconds, as a pooled bullet would.
local function updateBullet(dt)
    bullet.clock = bullet.clock + dt
    if bullet.clock >= 2 then
        bullet.clock = 0
        bullet.object:setActive(false)
        bullet.object:setActive(true)
    end
end

local function build(bundle)
    bundle:loadAsset("Unit.glsl")
    bundle:loadAsset("EUnlitOutline.glsl")
    local root = bundle:loadAsset("BattleScene.template"):instantiate()
    battle.root = root
    local find = function(path) return root.transform:find(path) end
    local P = Engine.PrimitiveType

    shape(root.transform, P.Plane, Vector3.New(1.5, 1, 1.1), material("Standard", Color.New(0.3, 0.45, 0.3, 1)))

    hero.object = find("Hero").gameObject
    hero.body = shape(hero.object.transform, P.Capsule, Vector3.New(0.8, 0.9, 0.8), bundle:loadAsset("Unit.mat"))
    hero.unit = hero.object:getComponent("CUnitComponent")
    hero.unit.mRenderer = hero.body:getComponent("MeshRenderer")
    hero.afterimage = hero.object:getComponent("CAfterimage")
    hero.controller = hero.object:getComponent("CharacterController")
    hero.unit:Init(hero)

    local blade = find("SawTrap/juchi/blade")
    shape(blade, P.Cylinder, Vector3.New(1.3, 0.04, 1.3), material("Standard", Color.New(0.75, 0.78, 0.82, 1)),
        nil, Vector3.New(90, 0, 0))
    shape(blade, P.Cube, Vector3.New(0.25, 0.25, 0.2), material("Standard", Color.New(0.9, 0.2, 0.15, 1)))
    shape(find("SawTrap"), P.Cube, Vector3.New(0.15, 0.1, 5.4), material("Standard", Color.New(0.25, 0.25, 0.28, 1)),
        Vector3.New(0, -0.6, 0))
    find("SawTrap").gameObject:getComponent("CTrapJuChi"):Init(saw)

    local tower = find("FlameTower")
    shape(tower, P.Cube, Vector3.New(1.6, 2, 1.6), material("Standard", Color.New(0.45, 0.3, 0.25, 1)),
        Vector3.New(0, 1, 0))
    flames.tower = tower.gameObject:getComponent("CTrapPenHuoTa")
    flames.tower:SetPenHuoTaInfo(1, 0.5, 1, 1.5, 0, 0, 0, 0)
    flames.tower:Init(flames)

    bullet.object = find("Bullet").gameObject
    shape(bullet.object.transform, P.Cube, Vector3.New(0.35, 0.35, 0.35), material("Standard", Color.New(1, 0.75, 0.2, 1)))

    local monster = find("Monster")
    local skin = material("Standard", Color.New(0.55, 0.2, 0.6, 1))
    shape(monster, P.Cube, Vector3.New(0.9, 0.9, 0.9), skin)
    shape(monster, P.Cube, Vector3.New(0.5, 0.2, 0.3), material("Standard", Color.New(0.95, 0.85, 0.2, 1)),
        Vector3.New(0, 0.15, 0.45))
    battle.monster = Monster.new(monster.gameObject, hero.object.transform,
        find("Monster/strike").gameObject:getComponent("ParticleSystem"), skin)

    for i = 0, 2 do
        shape(find("Clouds/cloud" .. i), P.Sphere, Vector3.New(1.8, 0.55, 1.1),
            material("Unlit/Color", Color.New(0.95, 0.96, 1, 1)))
    end
    print("demo: the battle is up")
end

function battle.load(path)
    battle.request = Engine.AssetBundle.loadFromFileAsync(path)
end

function battle.update()
    local request = battle.request
    if request and request.isDone then
        battle.request = nil
        if request.assetBundle then
            build(request.assetBundle)
        else
            print("demo: no battle: " .. tostring(request.error))
        end
    end
    if not battle.root then return end
    local dt = Time.deltaTime
    updateHero(dt)
    updateFlames(dt)
    updateBullet(dt)
    battle.monster:update()
end

return battle
