-- The battle corner under real physics: frames advance the fixed step, and the trap's table hears
-- the crate arrive.
local arena = require "game.arena"

describe("the spike trap", function()
    local corner

    before_each(function() corner = arena.build() end)

    -- The tests of a file share one scene: take the corner away again.
    after_each(function()
        Engine.Object.destroyImmediate(corner.trap)
        Engine.Object.destroyImmediate(corner.crate)
    end)

    it("hurts what falls into it, once per entry", function()
        assert.are.same({}, corner.spikes.hits)
        Test.seconds(1.5)
        assert.are.same({ Crate = 10 }, corner.spikes.hits)
        assert.is_true(corner.crate.transform.position.y < 3)
    end)

    it("sees a crate lifted out and dropped again as a second entry", function()
        Test.seconds(1.5)
        corner.crate.transform.position = Vector3.New(0, 3, 0)
        Test.seconds(1.5)
        assert.are.same({ Crate = 20 }, corner.spikes.hits)
    end)
end)
