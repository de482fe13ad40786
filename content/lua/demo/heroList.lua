-- The demo's second screen, from a bundle of its own: ten thousand heroes in a grid of item
-- views (an avatar and rich text each), of which only those in view exist, and tabs that switch
-- between the list's page and the effects page (the guide with its hole, a pulsing button and
-- particle bursts of demo/guideEffects.lua). open(bundle, onBack) shows it; its Back button
-- closes it and calls onBack.
local GuideEffects = require "demo.guideEffects"

local heroList = { root = nil, list = nil, avatars = {}, shown = 0, counted = -1, showing = {}, onBack = nil,
    effectsRequest = nil, effects = nil }

local heroCount = 10000
local names = { "Ash", "Bryn", "Cael", "Dara", "Eno", "Fen", "Gale", "Hale", "Iva", "Jory", "Kell", "Lune" }
local colours = { "#ffcc40", "#80e0ff", "#ff8080", "#a0ff90" }

local function find(path)
    return heroList.root.transform:find(path).gameObject
end

local function setCount()
    if heroList.counted == heroList.shown then return end
    heroList.counted = heroList.shown
    find("Count"):getComponent("UIRichText").text =
        string.format("<color=#ffcc40>%d</color> views for %d heroes", heroList.shown, heroCount)
end

-- The list's callbacks, each with the item and then its arguments (the hero's number and level).
-- A view that only moved is shown again.
local items = {}

function items:onItemShow(item, number, level)
    local go = item.go
    go.transform:find("Avatar").gameObject:getComponent("Image").sprite = heroList.avatars[number % 4 + 1]
    go.transform:find("Label").gameObject:getComponent("UIRichText").text = string.format(
        "<b>%s %d</b>\n<color=%s>level %d</color>", names[number % #names + 1], number, colours[level % 4 + 1], level)
    if not heroList.showing[item.id] then
        heroList.showing[item.id] = true
        heroList.shown = heroList.shown + 1
    end
end

function items:onItemHide(item)
    heroList.showing[item.id] = nil
    heroList.shown = heroList.shown - 1
end

-- The tabs tell which page is up.
local tabs = {}

function tabs:onSelect(tab, index)
    print(string.format("demo: hero screen tab %d (%s) selected", index, tab.gameObject.name))
end

function heroList:back()
    self.root:setActive(false)
    if self.onBack then self.onBack() end
end

function heroList.open(bundle, onBack)
    heroList.onBack = onBack
    if heroList.root then
        heroList.root:setActive(true)
        return
    end
    for i = 0, 3 do
        heroList.avatars[i + 1] = Engine.Sprite.Create(bundle:loadAsset("Avatar" .. i .. ".png"), Rect.New(0, 0, 64, 64),
            Vector2.New(0.5, 0.5), 100)
    end
    heroList.root = bundle:loadAsset("ListScreen.template"):instantiate()
    find("TabBar"):getComponent("UITabs"):setProxy(tabs, "onSelect", tabs.onSelect)
    local panel = heroList.root:getComponent("CUIBase")
    panel:AddClick(find("Back"), heroList.back, heroList, "-1")

    local list = find("Pages/GridPage/List"):getComponent("UIList")
    heroList.list = list
    list:setProxy(items, "onItemShow", items.onItemShow)
    list:setProxy(items, "onItemHide", items.onItemHide)
    for number = 1, heroCount do list:addItem({ number, (number * 7) % 60 + 1 }) end
    list:refresh(true)
    setCount()
    print(string.format("demo: the hero list is up: %d heroes, %d views", list:getItemCount(), heroList.shown))
    -- The effects page's guide, pulse and bursts come from a bundle of their own.
    heroList.effectsRequest = Engine.AssetBundle.loadFromFileAsync(CGameUtil.AbOriginPath .. GuideEffects.bundlePath)
end

-- Builds the effects page once its bundle is there.
local function buildEffectsWhenLoaded()
    local request = heroList.effectsRequest
    if not request or not request.isDone then return end
    heroList.effectsRequest = nil
    if not request.assetBundle then
        print("demo: the effects bundle did not load: " .. tostring(request.error))
        return
    end
    heroList.effects = GuideEffects.build(request.assetBundle, find("Pages/EffectsPage/effectsArea").transform)
    print("demo: the guide and the effects are up")
end

-- Once a frame while the screen is up: the count of views follows the scrolling.
function heroList.update()
    buildEffectsWhenLoaded()
    if heroList.root and heroList.root.activeSelf then setCount() end
end

-- Slides to the last hero and tells when it is there.
function heroList.slideToEnd()
    heroList.list:slideToEnd(function()
        print(string.format("demo: the hero list slid to hero %d with %d views", heroCount, heroList.shown))
    end)
end

return heroList
