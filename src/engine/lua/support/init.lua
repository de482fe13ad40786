-- The bridge's support library, run once by LuaState::start(): puts the value types, int64,
-- Looper, Timer and Routine into the globals and hands the C++ side what it caches.
local int64 = require("bridge.int64")
local values = require("bridge.valuetypes")
local looper = require("bridge.looper")

_G.int64 = {tostring = int64.tostring, new = int64.new, newUnsigned = int64.newUnsigned, isInt64 = int64.isInt64}
for name, class in pairs(values) do _G[name] = class end
_G.Looper, _G.Timer, _G.Routine = looper.Looper, looper.Timer, looper.Routine

return {
    Vector2 = values.Vector2, Vector3 = values.Vector3, Vector4 = values.Vector4,
    Quaternion = values.Quaternion, Color = values.Color, Rect = values.Rect,
    frameEvent = looper.frameEvent, lateFrameEvent = looper.lateFrameEvent, physicsEvent = looper.physicsEvent,
}
