-- Tests of the demo's battle (demo/battle.lua), run headless by
-- `quillmoor test build/demo-content` (the built content, whose bundles the build makes) and by
-- `make test`: the arena comes from its bundle, the unit's script marks it where it runs into
-- the traps, and the monster's tree has it idle, patrol, track and attack. The tests of this file
-- share one arena, in the order they are written.
local battle = require "demo.battle"

local Time = Engine.Time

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

-- Frames with the battle's update.
local function run(frames)
    for _ = 1, frames do
        battle.update()
        Test.frames(1)
    end
end

local function said(line)
    for _, call in ipairs(printed.calls) do
        if call.vals[1] == line then return true end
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

    -- The tree's pick among idling, patrolling and tracking is drawn from the engine's generator,
    -- which the arena's clouds reseed from the clock; so the weights steer it here, one behaviour
    -- at a time, and the monster's own draws (how long it idles, where it patrols) are seeded.
    describe("the monster", function()
        local monster, unit

        -- The weights the monster's tree reads from the next run on.
        local function weigh(idle, patrol, track)
            monster.config.mIdleWeight1, monster.config.mPatrolWeight1, monster.config.mTrackWeight1 = idle, patrol, track
        end

        local function flat(v) return Vector3.New(v.x, 0, v.z) end

        before_each(function()
            math.randomseed(14)
            monster = battle.monster
            unit = monster.unit
        end)

        it("runs its exported tree", function()
            assert.is_true(unit.hasTree)
            assert.are.equal(CGameUtil.BehaviacExportedFilePath() .. "/demo/monster.xml", unit.treeFile)
            assert.near(1.8, unit.mAttackDis, 1e-6)
        end)

        it("idles, and patrols near its home, by its weights", function()
            weigh(1, 0, 0)
            -- (It may have been idling already: the log tells changes only.)
            assert.is_true(framesUntil(function() return monster.said == "idles" end, 300))
            local still = monster.object.transform.localPosition
            assert.is_true(framesUntil(function() return monster.action and monster.action.elapsed > 0.3 end, 100))
            assert.are.equal(still, monster.object.transform.localPosition)

            weigh(0, 1, 0)
            assert.is_true(framesUntil(function() return said("demo: the monster patrols") end, 300))
            -- Its patrol points lie on its ground around its home: it walks back there from
            -- wherever it wandered, and stays on it.
            local function near(v) return Vector3.Distance(flat(v), flat(monster.home)) <= unit.mPatrolDis + 1e-4 end
            local moved = false
            local function onItsGround()
                local action = monster.action
                if action and action.goal then assert.is_true(near(action.goal)) end
                moved = moved or monster.object.transform.localPosition ~= still
                return near(monster.object.transform.localPosition)
            end
            assert.is_true(framesUntil(onItsGround, 450))
            for _ = 1, 120 do
                run(1)
                assert.is_true(onItsGround())
            end
            assert.is_true(moved)

            -- With no weight to choose by, a run fails once the patrol under way is over; the
            -- tree is started again all the same, and idles as soon as idling weighs.
            weigh(0, 0, 0)
            assert.is_true(framesUntil(function() return monster.action == nil end, 300))
            run(30)
            assert.is_nil(monster.action)
            weigh(1, 0, 0)
            assert.is_true(framesUntil(function() return monster.said == "idles" end, 5))
        end)

        it("tracks the hero and attacks it in reach, with a cooldown between attacks", function()
            weigh(0, 0, 1)
            local attacks = unit:_get_mAtkCount()
            assert.is_true(framesUntil(function() return said("demo: the monster tracks the hero") end, 300))
            assert.is_true(framesUntil(function() return unit:_get_mAtkCount() > attacks end, 600))
            assert.is_true(unit.mDistance <= unit.mAttackDis)
            assert.is_true(said(string.format("demo: the monster attacks the hero (attack %d)", unit:_get_mRandomAtkIndex())))
            -- The next attack is another one, and comes after the cooldown.
            local first, at = unit:_get_mRandomAtkIndex(), Time.time
            assert.is_true(framesUntil(function() return unit:_get_mAtkCount() > attacks + 1 end, 600))
            assert.are_not.equal(first, unit:_get_mRandomAtkIndex())
            assert.is_true(Time.time - at >= 1.2)
        end)
    end)
end)
