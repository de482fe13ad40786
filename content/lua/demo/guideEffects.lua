-- The demo's guide and effects, built under a parent the caller gives (a rect transform inside a
-- canvas, such as the second screen's "effectsArea"):
-- - a guide: a dark mask over two buttons with a hole over one of them; the hole shows that
--   button, and only through the hole can it be clicked: the mask's outline (its polygon
--   collider) runs round the mask and round the hole, so it takes every other click;
-- - a button that pulses (a UILoopEffect) beside bursts of particles drawn among the UI (a
--   UIParticleSystem); a click on the button starts the bursts over (the burst's ReloadingShader
--   restarts them when it is shown again).
--
--   local GuideEffects = require "demo.guideEffects"
--   local request = Engine.AssetBundle.loadFromFileAsync(CGameUtil.AbOriginPath .. GuideEffects.bundlePath)
--   ... once request.isDone: local effects = GuideEffects.build(request.assetBundle, parent)
local GuideEffects = {}

GuideEffects.bundlePath = "bundles/demo_effects.bundle"

-- The hole reaches this far beyond the button on every side.
local holeMargin = 6

local function rectOf(go)
    return go:getComponent("RectTransform")
end

-- The outline of a mask of `size` (centred on its pivot) with a hole `hole` (centre and size):
-- round the mask, in along a seam at the hole's height, round the hole the other way and back
-- out along the seam. A point inside the hole crosses it an even number of times, so the hole
-- is no part of it.
function GuideEffects.outlineAround(size, hole)
    local w, h = size.x / 2, size.y / 2
    local left, right = hole.x - hole.width / 2, hole.x + hole.width / 2
    local bottom, top = hole.y - hole.height / 2, hole.y + hole.height / 2
    return {
        Vector2.New(-w, -h), Vector2.New(w, -h), Vector2.New(w, h), Vector2.New(-w, h), Vector2.New(-w, hole.y),
        Vector2.New(left, hole.y), Vector2.New(left, top), Vector2.New(right, top), Vector2.New(right, bottom),
        Vector2.New(left, bottom), Vector2.New(left, hole.y), Vector2.New(-w, hole.y),
    }
end

-- Builds the guide and the effects from the bundle under `parent` (a transform). Returns a table
-- with the objects (root, target, decoy, mask, pulse, burst) and the clicks counted so far
-- (throughHole, bursts).
function GuideEffects.build(bundle, parent)
    -- Loading the shader file makes "UI/Hollow" known to the mask's material.
    bundle:loadAsset("UIHollow.glsl")
    local root = bundle:loadAsset("GuideEffects.template"):instantiate(parent)
    local function find(path)
        return root.transform:find(path).gameObject
    end
    local self = {
        root = root,
        target = find("Guide/Target"),
        decoy = find("Guide/Decoy"),
        mask = find("Guide/Mask"),
        pulse = find("Pulse"),
        burst = find("Burst"),
        throughHole = 0,
        bursts = 0,
    }

    -- The hole over the target, in the mask's units (the two share their parent's centre): drawn
    -- into the mask, and left out of its outline.
    local target, mask = rectOf(self.target), rectOf(self.mask)
    local at, size = target.anchoredPosition, target.sizeDelta
    local hole = Rect.New(at.x - mask.anchoredPosition.x, at.y - mask.anchoredPosition.y,
        size.x + 2 * holeMargin, size.y + 2 * holeMargin)
    self.mask:getComponent("UIImage"):setHollws({ hole })
    self.mask:getComponent("PolygonCollider2D").points = GuideEffects.outlineAround(mask.sizeDelta, hole)

    self.target:getComponent("Button").onClick:addListener(function()
        self.throughHole = self.throughHole + 1
        print(string.format("demo: the guide's button was clicked through the hole (%d)", self.throughHole))
    end)
    self.pulse:getComponent("Button").onClick:addListener(function()
        self.bursts = self.bursts + 1
        -- Shown again, the burst's ReloadingShader plays it from the start.
        self.burst:setActive(false)
        self.burst:setActive(true)
    end)
    print("demo: the guide and the effects are up")
    return self
end

return GuideEffects
