-- The demo battle's monster. Its exported tree (behaviac/exported/demo/monster.xml) decides what
-- it does next; this table does it: it stands, walks around its home, runs after the hero and
-- strikes it, one step a frame, answering running (3) until the action is over and success (1)
-- then. The tree ends after each action (or fails, with no weight to choose by), and the monster
-- starts it again.
local Time = Engine.Time

local RUNNING, SUCCESS = 3, 1

local monster = {}
monster.__index = monster

-- Weights and ranges of the demo's monster, as a game's monster table would hold them.
local function configuration()
    local config = CMonsterConfigData.New()
    config.mId = 1
    config.mBehaviourTreeName = "demo/monster"
    config.mAtkRange = 1.8
    config.mPatrolRange = 1.5
    config.mIdleWeight1 = 2
    config.mPatrolWeight1 = 3
    config.mTrackWeight1 = 3
    return config
end

-- object: the monster's scene object (with its CMonsterUnit); target: the hero's transform;
-- strike: the particles shown on an attack; skin: the material of its body, which glows as it
-- strikes.
function monster.new(object, target, strike, skin)
    local self = setmetatable({ object = object, unit = object:getComponent("CMonsterUnit"), target = target,
                                strike = strike, skin = skin, colour = skin.color, home = object.transform.localPosition, action = nil,
                                said = nil, asked = false, config = configuration() }, monster)
    self.unit:Init(self, self.config)
    return self
end

-- What the monster does, told once each time it changes.
function monster:say(line)
    if line ~= self.said then
        self.said = line
        print("demo: the monster " .. line)
    end
end

-- The action under way, made afresh when another one starts.
function monster:begin(name, make)
    self.asked = true
    if not self.action or self.action.name ~= name then
        self.action = make()
        self.action.name = name
        self.action.elapsed = 0
    end
    local action = self.action
    action.elapsed = action.elapsed + Time.deltaTime
    return action
end

function monster:finish(answer)
    self.action = nil
    return answer
end

-- Walks toward `goal` on the ground at `speed`, facing it; true once there.
function monster:walk(goal, speed)
    local t = self.object.transform
    local here = t.localPosition
    local to = Vector3.New(goal.x - here.x, 0, goal.z - here.z)
    local left = Vector3.Magnitude(to)
    local step = speed * Time.deltaTime
    if left <= step then
        t.localPosition = Vector3.New(goal.x, here.y, goal.z)
        return true
    end
    t.localPosition = here + to * (step / left)
    t.localEulerAngles = Vector3.New(0, math.deg(math.atan2(to.x, to.z)), 0)
    return false
end

function monster:targetPosition() return self.target.localPosition end

function monster:checkDistance()
    self.asked = true
    local a, b = self.object.transform.localPosition, self:targetPosition()
    return Vector3.Magnitude(Vector3.New(a.x - b.x, 0, a.z - b.z))
end

function monster:idleBehaviour()
    local action = self:begin("idle", function() return { duration = 0.8 + math.random() * 0.8 } end)
    self:say("idles")
    if action.elapsed < action.duration then return RUNNING end
    return self:finish(SUCCESS)
end

-- To a point of its patrol ground around its home; a point it cannot reach in time is given up.
function monster:doPatrolBehaviour()
    local range = self.unit.mPatrolDis
    local action = self:begin("patrol", function()
        local angle, radius = math.random() * 2 * math.pi, range * math.sqrt(math.random())
        return { goal = self.home + Vector3.New(math.cos(angle) * radius, 0, math.sin(angle) * radius) }
    end)
    self:say("patrols")
    if not self:walk(action.goal, 1.4) and action.elapsed < 4 then return RUNNING end
    return self:finish(SUCCESS)
end

-- After the hero until it is well in reach (so that the hero is still in reach when the tree
-- next looks), or for two seconds.
function monster:trackBehaviour()
    local action = self:begin("track", function() return {} end)
    self:say("tracks the hero")
    self:walk(self:targetPosition(), 3.2)
    if self:checkDistance() > self.unit.mAttackDis / 2 and action.elapsed < 2 then return RUNNING end
    return self:finish(SUCCESS)
end

-- The three attacks share their look: sparks at the monster's front and a glow while it lunges
-- toward the hero and springs back, taller for the second, wider for the third.
local GLOW = Color.New(1, 0.3, 0.15, 1)
local lunges = { { 0.5, Vector3.New(1, 1, 1.4) }, { 0.7, Vector3.New(1, 1.6, 1) }, { 0.6, Vector3.New(1.5, 1, 1.5) } }

function monster:attack(number)
    local lunge = lunges[number]
    local action = self:begin("attack" .. number, function()
        self.strike:play()
        return { from = self.object.transform.localPosition }
    end)
    self:say(string.format("attacks the hero (attack %d)", number))
    local t = self.object.transform
    local phase = math.min(1, action.elapsed / lunge[1])
    local swing = math.sin(phase * math.pi)
    local here = self:targetPosition()
    local toward = Vector3.New(here.x - action.from.x, 0, here.z - action.from.z)
    local length = Vector3.Magnitude(toward)
    if length > 0 then t.localPosition = action.from + toward * (0.6 * swing / length) end
    t.localScale = Vector3.Lerp(Vector3.One(), lunge[2], swing)
    self.skin.color = Color.Lerp(self.colour, GLOW, swing)
    if phase < 1 then return RUNNING end
    self.strike:stop()
    t.localPosition = action.from
    t.localScale = Vector3.One()
    self.skin.color = self.colour
    return self:finish(SUCCESS)
end

function monster:attack1Behaviour(index) return self:attack(1) end
function monster:attack2Behaviour(index) return self:attack(2) end
function monster:attack3Behaviour(index) return self:attack(3) end

-- Every frame. A tick of this tree always asks the script something (it begins with the
-- distance, and what runs on is one of the script's actions), so a frame in which nothing was
-- asked follows the tree's end: it starts again from the top. A tree that could not be loaded
-- is not read again.
function monster:update()
    if self.asked then
        self.asked = false
    elseif self.unit.hasTree then
        self.unit:Init(self, self.config)
    end
end

return monster
