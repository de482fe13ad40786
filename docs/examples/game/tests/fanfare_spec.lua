-- The fanfare on two plain objects: game time advances by whole frames, so the tween's end is
-- exact.
local fanfare = require "game.fanfare"

describe("the fanfare", function()
    local button, status

    before_each(function()
        button = Engine.GameObject.New("Play")
        status = Engine.GameObject.New("Status")
    end)

    it("swells the button, fades the status in, and reports the end", function()
        local done = spy.new(function() end)
        fanfare.play(button, status, done)
        Test.seconds(0.15)   -- seven frames of 1/45 s: just past the swell's top
        assert.near(1.2, button.transform.localScale.x, 0.05)
        assert.spy(done).was_not.called()
        Test.seconds(0.4)
        assert.are.same(Vector3.New(1, 1, 1), button.transform.localScale)
        assert.are.equal(1, status:getComponent("CanvasGroup").alpha)
        assert.spy(done).was.called(1)
    end)

    it("starts again from the top when played twice", function()
        local first = spy.new(function() end)
        fanfare.play(button, status, first)
        Test.seconds(0.1)
        fanfare.play(button, status, nil)
        Test.seconds(1)
        assert.spy(first).was_not.called()
        assert.is_nil(fanfare.running)
    end)
end)
