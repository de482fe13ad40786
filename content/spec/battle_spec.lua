-- Tests of the demo's battle (demo/battle.lua), run headless by `quillmoor test content` (and by
-- `make test`): the arena comes from its bundle and the unit's script marks it where it runs into
-- the traps. The tests of this file share one arena, in the order they are written.
local battle = require "demo.battle"

local printed

-- Frames with the battle's update, until `done()` holds: at least `limit` frames, and for what
-- waits on a worker thread (the bundle's load) also at least `seconds` of real time, as a loaded
-- machine may take that long while frames without pacing fly by.
local function framesUntil(done, limit, seconds)
    local deadline = os.time() + (seconds or 0)
    local frames = 0
    while not done() do
        if frames >= limit and os.time() >= deadline then return false end
        battle.update()
        Test.frames(1)
        frames = frames + 1
    end
    return true
end

local function said(line)
    for _, call in ipairs(printed.calls) do
        if call[1] == line then return true end
    end
    return false
end

describe("the demo's battle", function()
    before_each(function() printed = spy.on(_G, "print") end)
    after_each(function() printed:revert() end)

    it("builds its arena and starts the traps", function()
        battle.load(CGameUtil.AbOriginPath .. "bundles/demo_battle.bundle")
        assert.is_true(framesUntil(function() return said("demo: the battle is up") end, 2000, 30))
        assert.is_true(said("demo: the flame tower has 2 nozzles"))
        local tower = Engine.GameObject.find("Battle/FlameTower"):getComponent("CTrapPenHuoTa")
        assert.is_true(tower.leftNozzle.transform.parent.gameObject.activeSelf)
        assert.is_false(tower.topNozzle.transform.parent.gameObject.activeSelf)
    end)

    it("gives the hero a rim light and a tint where the saw blade cuts it", function()
        assert.is_true(framesUntil(function() return said("demo: the hero ran into the saw blade") end, 300))
        assert.is_true(said("demo: the saw blade cut Hero"))
        local unit = Engine.GameObject.find("Battle/Hero"):getComponent("CUnitComponent")
        local material = unit.mRenderer.material
        assert.near(1.6, material:getFloat("_Rimpower"), 1e-6)
        assert.near(1, material:getFloat("_Debuffpower"), 1e-6)
        -- The shared material of the unit stays as it was.
        assert.are.equal(0, unit.mRenderer.sharedMaterial:getFloat("_Rimpower"))
    end)

    it("leaves after-images on a dash that fade out on their own", function()
        assert.is_true(framesUntil(function() return Engine.GameObject.find("HeroAfterimage") ~= nil end, 300))
        local image = Engine.GameObject.find("HeroAfterimage")
        assert.are.equal(61, image.hideFlags)
        assert.is_true(framesUntil(function() return Engine.GameObject.find("HeroAfterimage") == nil end, 300))
    end)
end)
