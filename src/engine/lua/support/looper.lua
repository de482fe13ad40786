-- Script-side frame events, driven by the C++ update pump once per frame, late frame and
-- physics step: Looper (handlers), Timer (delayed and repeated calls) and Routine (coroutines
-- that wait for time, frames or physics steps). An error in one handler, timer or routine is
-- logged with its traceback and stops only that one call (a routine: that routine).
local log = require("bridge.log")
local traceback = debug.traceback
local cocreate, coresume, costatus, coyield, corunning =
    coroutine.create, coroutine.resume, coroutine.status, coroutine.yield, coroutine.running

local frame = 0       -- frames begun so far
local gameTime = 0    -- scaled seconds
local realTime = 0    -- unscaled seconds

local function report(what, message)
    log.scriptError(what .. ": " .. tostring(message))
end

-- Looper -----------------------------------------------------------------------------------
local Looper = {deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0}

local Handle = {}
Handle.__index = Handle
function Handle:remove()
    if not self.removed then
        self.removed = true
        self.list.dirty = true
    end
end

local function newList() return {dirty = false} end
local frameHandlers, lateHandlers, physicsHandlers = newList(), newList(), newList()

local function addHandler(list, fn, who)
    if type(fn) ~= "function" then error(who .. ": function expected, got " .. type(fn), 3) end
    local handle = setmetatable({fn = fn, list = list, removed = false}, Handle)
    list[#list + 1] = handle
    return handle
end

local function compact(list)
    local j = 0
    for i = 1, #list do
        local h = list[i]
        list[i] = nil
        if not h.removed then
            j = j + 1
            list[j] = h
        end
    end
    list.dirty = false
end

-- Handlers added while the list runs wait for the next event.
local function runHandlers(list, who, a, b)
    local n = #list
    for i = 1, n do
        local h = list[i]
        if not h.removed then
            local ok, err = xpcall(h.fn, traceback, a, b)
            if not ok then report(who, err) end
        end
    end
    if list.dirty then compact(list) end
end

function Looper.onFrame(fn) return addHandler(frameHandlers, fn, "Looper.onFrame") end
function Looper.onLateFrame(fn) return addHandler(lateHandlers, fn, "Looper.onLateFrame") end
function Looper.onPhysicsStep(fn) return addHandler(physicsHandlers, fn, "Looper.onPhysicsStep") end

-- Timer ------------------------------------------------------------------------------------
local Timer = {}
local TimerHandle = {}
TimerHandle.__index = TimerHandle
function TimerHandle:stop() self.stopped = true end
function TimerHandle:isRunning() return not self.stopped end

local timers = {}

local function addTimer(seconds, fn, count, unscaled, who)
    if type(seconds) ~= "number" then error(who .. ": seconds expected, got " .. type(seconds), 3) end
    if type(fn) ~= "function" then error(who .. ": function expected, got " .. type(fn), 3) end
    local timer = setmetatable({interval = seconds, left = seconds, fn = fn, count = count,
        unscaled = unscaled and true or false, stopped = false}, TimerHandle)
    timers[#timers + 1] = timer
    return timer
end

-- Calls fn(timer) once after `seconds` (scaled time, or unscaled when `unscaled` is true).
function Timer.after(seconds, fn, unscaled) return addTimer(seconds, fn, 1, unscaled, "Timer.after") end
-- Calls fn(timer) every `seconds`, `count` times (nil: until stopped); at most once a frame.
function Timer.every(seconds, fn, count, unscaled)
    if count ~= nil and (type(count) ~= "number" or count < 1) then
        error("Timer.every: count must be a positive number", 2)
    end
    return addTimer(seconds, fn, count, unscaled, "Timer.every")
end

local function runTimers(dt, unscaledDt)
    local n = #timers
    local finished = false
    for i = 1, n do
        local t = timers[i]
        if not t.stopped then
            t.left = t.left - (t.unscaled and unscaledDt or dt)
            if t.left <= 0 then
                if t.count then
                    t.count = t.count - 1
                    if t.count <= 0 then t.stopped = true end
                end
                t.left = t.left + t.interval
                if t.left < 0 then t.left = 0 end
                local ok, err = xpcall(t.fn, traceback, t)
                if not ok then report("Timer", err) end
            end
        end
        if t.stopped then finished = true end
    end
    if finished then
        local j = 0
        for i = 1, #timers do
            local t = timers[i]
            timers[i] = nil
            if not t.stopped then
                j = j + 1
                timers[j] = t
            end
        end
    end
end

-- Routine ----------------------------------------------------------------------------------
local Routine = {}
local RoutineHandle = {}
RoutineHandle.__index = RoutineHandle
function RoutineHandle:stop() self.done = true end
function RoutineHandle:isRunning() return not self.done end

local routines = {}       -- waiting routines, in start order
local byCoroutine = setmetatable({}, {__mode = "k"})

local function step(r, ...)
    local ok, kind, value = coresume(r.co, ...)
    if not ok then
        r.done = true
        report("Routine", traceback(r.co, kind))
        return
    end
    if costatus(r.co) == "dead" then
        r.done = true
        return
    end
    r.since = frame
    if kind == "seconds" then
        r.kind, r.untilTime = "seconds", gameTime + value
    elseif kind == "realtime" then
        r.kind, r.untilTime = "realtime", realTime + value
    elseif kind == "physics" then
        r.kind = "physics"
    else  -- "frames", or a bare coroutine.yield(): one frame
        r.kind, r.untilFrame = "frames", frame + (kind == "frames" and value or 1)
    end
end

-- Starts fn(...) as a routine; it runs at once up to its first wait.
function Routine.start(fn, ...)
    if type(fn) ~= "function" then error("Routine.start: function expected, got " .. type(fn), 2) end
    local r = setmetatable({co = cocreate(fn), done = false}, RoutineHandle)
    byCoroutine[r.co] = r
    step(r, ...)
    if not r.done then routines[#routines + 1] = r end
    return r
end

local function current(who)
    local co = corunning()
    if not co or not byCoroutine[co] then error(who .. ": call it inside a routine", 3) end
end

-- Waits `seconds` of game time (or real time when `unscaled` is true).
function Routine.waitSeconds(seconds, unscaled)
    current("Routine.waitSeconds")
    return coyield(unscaled and "realtime" or "seconds", seconds)
end
-- Waits `n` frames (default 1).
function Routine.waitFrames(n)
    current("Routine.waitFrames")
    return coyield("frames", n or 1)
end
-- Waits for the next physics step.
function Routine.waitPhysicsStep()
    current("Routine.waitPhysicsStep")
    return coyield("physics")
end

local function dropFinished()
    local j = 0
    for i = 1, #routines do
        local r = routines[i]
        routines[i] = nil
        if not r.done then
            j = j + 1
            routines[j] = r
        end
    end
end

local function resumeDue(physics)
    local n = #routines
    local any = false
    for i = 1, n do
        local r = routines[i]
        if not r.done then
            local due
            if physics then
                due = r.kind == "physics"
            elseif r.since < frame then
                if r.kind == "frames" then
                    due = frame >= r.untilFrame
                elseif r.kind == "seconds" then
                    due = gameTime >= r.untilTime
                elseif r.kind == "realtime" then
                    due = realTime >= r.untilTime
                end
            end
            if due then step(r) end
        end
        if r.done then any = true end
    end
    if any then dropFinished() end
end

-- Events called by the pump ---------------------------------------------------------------
local function frameEvent(dt, unscaledDt)
    frame = frame + 1
    gameTime = gameTime + dt
    realTime = realTime + unscaledDt
    Looper.deltaTime, Looper.unscaledDeltaTime = dt, unscaledDt
    runHandlers(frameHandlers, "Looper.onFrame", dt, unscaledDt)
    runTimers(dt, unscaledDt)
    resumeDue(false)
end

local function lateFrameEvent()
    runHandlers(lateHandlers, "Looper.onLateFrame")
end

local function physicsEvent(fixedDt)
    Looper.fixedDeltaTime = fixedDt
    runHandlers(physicsHandlers, "Looper.onPhysicsStep", fixedDt)
    resumeDue(true)
end

return {Looper = Looper, Timer = Timer, Routine = Routine, frameEvent = frameEvent,
    lateFrameEvent = lateFrameEvent, physicsEvent = physicsEvent}
