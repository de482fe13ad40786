-- The Play button's fanfare: the button swells and settles, the status line fades in, and the
-- game hears when it is over. One sequence, so that a second press restarts it cleanly.
local tweens = DoTweenHelper.New()
local Ease = Tween.Ease

local fanfare = { running = nil }

function fanfare.play(button, status, done)
    if fanfare.running then fanfare.running:kill() end
    local group = status:getComponent("CanvasGroup") or status:addComponent("CanvasGroup")
    group.alpha = 0

    local s = Tween.sequence()
    s:append(button.transform:tweenScale(Vector3.New(1.2, 1.2, 1), 0.15):setEase(Ease.OutQuad))
    s:append(button.transform:tweenScale(Vector3.New(1, 1, 1), 0.25):setEase(Ease.OutBack))
    s:join(tweens:FadeGroup(status, 1, 0.3, 0, nil))
    s:appendInterval(0.1)
    s:onComplete(function()
        fanfare.running = nil
        if done then done() end
    end)
    fanfare.running = s
    return s
end

return fanfare
