-- Tests of the demo's guide and effects (content/lua/demo/guideEffects.lua), built under the
-- "effectsArea" of a preview screen from the effects bundle.
local GuideEffects = require "demo.guideEffects"

local bundle

-- The bundle loads on a worker thread, so waiting for it takes real time (a few seconds at most).
local function loadBundle()
    if bundle then return bundle end
    local request = Engine.AssetBundle.loadFromFileAsync(CGameUtil.AbOriginPath .. GuideEffects.bundlePath)
    local giveUp = os.time() + 20
    while not request.isDone and os.time() < giveUp do
        Test.frames(1)
    end
    assert.is_true(request.isDone)
    bundle = request.assetBundle
    assert.truthy(bundle, tostring(request.error))
    return bundle
end

-- The topmost object a pointer at the object's centre would hit.
local function hitAt(go)
    local p = go.transform.position
    local hits = Engine.UI.EventSystem.raycastAll(Vector2.New(p.x, p.y))
    return hits[1] and hits[1].gameObject.name
end

describe("the guide and the effects", function()
    local preview, effects

    before_each(function()
        local b = loadBundle()
        preview = b:loadAsset("EffectsPreview.template"):instantiate()
        effects = GuideEffects.build(b, preview.transform:find("effectsArea"))
        Test.frames(1)
    end)

    after_each(function()
        Engine.Object.destroyImmediate(preview)
        Engine.Time.timeScale = 1
    end)

    it("lets a click through the hole and nowhere else", function()
        assert.are.equal("Mask", hitAt(effects.decoy))
        assert.are.equal("Target", hitAt(effects.target))
        local mask = effects.mask:getComponent("UIImage")
        local p = effects.target.transform.position
        assert.is_false(mask:IsRaycastLocationValid(Vector2.New(p.x, p.y)))
        p = effects.decoy.transform.position
        assert.is_true(mask:IsRaycastLocationValid(Vector2.New(p.x, p.y)))
        -- The seam from the mask's edge to the hole is the mask's too.
        p = effects.mask.transform.position
        assert.is_true(mask:IsRaycastLocationValid(Vector2.New(p.x - 150, p.y + 20)))
        effects.target:getComponent("Button"):press()
        assert.are.equal(1, effects.throughHole)
    end)

    it("pulses its button for ever", function()
        local pulse = effects.pulse.transform
        local largest, smallest = 0, 2
        for _ = 1, 90 do
            Test.frames(1)
            local s = pulse.localScale.x
            largest, smallest = math.max(largest, s), math.min(smallest, s)
        end
        assert.near(1.12, largest, 0.01)
        assert.near(1, smallest, 0.01)
    end)

    it("bursts on unscaled time, and from the start again on a click", function()
        local system = effects.burst:getComponent("ParticleSystem")
        Test.frames(2)
        assert.is_true(system.particleCount > 0)
        Engine.Time.timeScale = 0
        Test.frames(20)  -- the clock goes on while the game stands still
        assert.is_true(system.time > 0.4)
        effects.pulse:getComponent("Button"):press()
        assert.are.equal(1, effects.bursts)
        assert.is_true(system.time < 0.05)
        Test.frames(2)
        assert.is_true(system.particleCount > 0)
    end)
end)
