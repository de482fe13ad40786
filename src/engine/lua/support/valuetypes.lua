-- The math value types as plain tables with metatables: Vector2, Vector3, Vector4, Quaternion,
-- Color and Rect. C++ values arrive as these tables and any table with the fields converts back.
local sqrt, sin, cos, asin, atan2, abs, fmod = math.sqrt, math.sin, math.cos, math.asin,
    math.atan2, math.abs, math.fmod
local rad, deg = math.pi / 180, 180 / math.pi
local format = string.format

local function clamp01(t)
    if t < 0 then return 0 elseif t > 1 then return 1 end
    return t
end

local function scalarError(name, a, b)
    error(format("%s: cannot combine %s and %s", name, type(a), type(b)), 3)
end

-- Vector2 ----------------------------------------------------------------------------------
local Vector2 = {}
Vector2.__index = Vector2
local function v2(x, y) return setmetatable({x = x or 0, y = y or 0}, Vector2) end
Vector2.New = v2
function Vector2.Zero() return v2(0, 0) end
function Vector2.One() return v2(1, 1) end
function Vector2.__add(a, b) return v2(a.x + b.x, a.y + b.y) end
function Vector2.__sub(a, b) return v2(a.x - b.x, a.y - b.y) end
function Vector2.__unm(a) return v2(-a.x, -a.y) end
function Vector2.__mul(a, b)
    if type(b) == "number" then return v2(a.x * b, a.y * b) end
    if type(a) == "number" then return v2(b.x * a, b.y * a) end
    scalarError("Vector2", a, b)
end
function Vector2.__div(a, b) return v2(a.x / b, a.y / b) end
function Vector2.__eq(a, b) return a.x == b.x and a.y == b.y end
function Vector2.__tostring(a) return format("(%g, %g)", a.x, a.y) end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.Scale(a, b) return v2(a.x * b.x, a.y * b.y) end
function Vector2.SqrMagnitude(a) return a.x * a.x + a.y * a.y end
function Vector2.Magnitude(a) return sqrt(a.x * a.x + a.y * a.y) end
function Vector2.Distance(a, b) return Vector2.Magnitude(a - b) end
function Vector2.Lerp(a, b, t)
    t = clamp01(t)
    return v2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)
end
function Vector2:Set(x, y) self.x, self.y = x, y; return self end
function Vector2:Clone() return v2(self.x, self.y) end
function Vector2:Normalize()
    local m = Vector2.Magnitude(self)
    if m > 1e-5 then self.x, self.y = self.x / m, self.y / m else self.x, self.y = 0, 0 end
    return self
end
function Vector2:Normalized() return self:Clone():Normalize() end

-- Vector3 ----------------------------------------------------------------------------------
local Vector3 = {}
Vector3.__index = Vector3
local function v3(x, y, z) return setmetatable({x = x or 0, y = y or 0, z = z or 0}, Vector3) end
Vector3.New = v3
function Vector3.Zero() return v3(0, 0, 0) end
function Vector3.One() return v3(1, 1, 1) end
function Vector3.Up() return v3(0, 1, 0) end
function Vector3.Down() return v3(0, -1, 0) end
function Vector3.Left() return v3(-1, 0, 0) end
function Vector3.Right() return v3(1, 0, 0) end
function Vector3.Forward() return v3(0, 0, 1) end
function Vector3.Back() return v3(0, 0, -1) end
function Vector3.__add(a, b) return v3(a.x + b.x, a.y + b.y, a.z + b.z) end
function Vector3.__sub(a, b) return v3(a.x - b.x, a.y - b.y, a.z - b.z) end
function Vector3.__unm(a) return v3(-a.x, -a.y, -a.z) end
function Vector3.__mul(a, b)
    if type(b) == "number" then return v3(a.x * b, a.y * b, a.z * b) end
    if type(a) == "number" then return v3(b.x * a, b.y * a, b.z * a) end
    scalarError("Vector3", a, b)
end
function Vector3.__div(a, b) return v3(a.x / b, a.y / b, a.z / b) end
function Vector3.__eq(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end
function Vector3.__tostring(a) return format("(%g, %g, %g)", a.x, a.y, a.z) end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b) return v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) end
function Vector3.Scale(a, b) return v3(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3.SqrMagnitude(a) return a.x * a.x + a.y * a.y + a.z * a.z end
function Vector3.Magnitude(a) return sqrt(a.x * a.x + a.y * a.y + a.z * a.z) end
function Vector3.Distance(a, b) return Vector3.Magnitude(a - b) end
function Vector3.Lerp(a, b, t)
    t = clamp01(t)
    return v3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3:Set(x, y, z) self.x, self.y, self.z = x, y, z; return self end
function Vector3:Clone() return v3(self.x, self.y, self.z) end
function Vector3:Normalize()
    local m = Vector3.Magnitude(self)
    if m > 1e-5 then
        self.x, self.y, self.z = self.x / m, self.y / m, self.z / m
    else
        self.x, self.y, self.z = 0, 0, 0
    end
    return self
end
function Vector3:Normalized() return self:Clone():Normalize() end

-- Vector4 ----------------------------------------------------------------------------------
local Vector4 = {}
Vector4.__index = Vector4
local function v4(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 0}, Vector4) end
Vector4.New = v4
function Vector4.Zero() return v4(0, 0, 0, 0) end
function Vector4.One() return v4(1, 1, 1, 1) end
function Vector4.__add(a, b) return v4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
function Vector4.__sub(a, b) return v4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
function Vector4.__unm(a) return v4(-a.x, -a.y, -a.z, -a.w) end
function Vector4.__mul(a, b)
    if type(b) == "number" then return v4(a.x * b, a.y * b, a.z * b, a.w * b) end
    if type(a) == "number" then return v4(b.x * a, b.y * a, b.z * a, b.w * a) end
    scalarError("Vector4", a, b)
end
function Vector4.__div(a, b) return v4(a.x / b, a.y / b, a.z / b, a.w / b) end
function Vector4.__eq(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
function Vector4.__tostring(a) return format("(%g, %g, %g, %g)", a.x, a.y, a.z, a.w) end
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Vector4.Magnitude(a) return sqrt(Vector4.Dot(a, a)) end
function Vector4.Lerp(a, b, t)
    t = clamp01(t)
    return a + (b - a) * t
end
function Vector4:Clone() return v4(self.x, self.y, self.z, self.w) end

-- Quaternion -------------------------------------------------------------------------------
local Quaternion = {}
Quaternion.__index = Quaternion
local function quat(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 1}, Quaternion) end
Quaternion.New = quat
function Quaternion.Identity() return quat(0, 0, 0, 1) end
-- Degrees; rotation about Z, then X, then Y (the engine's Euler order). Takes x, y, z or a Vector3.
function Quaternion.Euler(x, y, z)
    if type(x) == "table" then x, y, z = x.x, x.y, x.z end
    local hx, hy, hz = x * rad * 0.5, y * rad * 0.5, z * rad * 0.5
    local cx, sx, cy, sy, cz, sz = cos(hx), sin(hx), cos(hy), sin(hy), cos(hz), sin(hz)
    return quat(cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
        cy * cx * cz + sy * sx * sz)
end
function Quaternion.AngleAxis(angle, axis)
    local n = Vector3.Normalized(axis)
    local h = angle * rad * 0.5
    local s = sin(h)
    return quat(n.x * s, n.y * s, n.z * s, cos(h))
end
function Quaternion.__mul(a, b)
    if getmetatable(b) == Quaternion then
        return quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
    end
    if type(b) == "table" and b.z ~= nil then
        local tx, ty, tz = 2 * (a.y * b.z - a.z * b.y), 2 * (a.z * b.x - a.x * b.z), 2 * (a.x * b.y - a.y * b.x)
        return v3(b.x + a.w * tx + (a.y * tz - a.z * ty), b.y + a.w * ty + (a.z * tx - a.x * tz),
            b.z + a.w * tz + (a.x * ty - a.y * tx))
    end
    scalarError("Quaternion", a, b)
end
function Quaternion.__eq(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
function Quaternion.__tostring(a) return format("(%g, %g, %g, %g)", a.x, a.y, a.z, a.w) end
function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Quaternion.Inverse(a) return quat(-a.x, -a.y, -a.z, a.w) end
function Quaternion:Clone() return quat(self.x, self.y, self.z, self.w) end
function Quaternion:Normalize()
    local m = sqrt(Quaternion.Dot(self, self))
    if m > 1e-8 then
        self.x, self.y, self.z, self.w = self.x / m, self.y / m, self.z / m, self.w / m
    else
        self.x, self.y, self.z, self.w = 0, 0, 0, 1
    end
    return self
end
function Quaternion:Normalized() return self:Clone():Normalize() end
-- Degrees in [0, 360), the inverse of Euler.
function Quaternion:EulerAngles()
    local x, y, z, w = self.x, self.y, self.z, self.w
    local sinX = 2 * (w * x - y * z)
    local ex, ey, ez
    if abs(sinX) >= 0.99999 then
        ex = (sinX < 0 and -1 or 1) * math.pi / 2
        ey = 2 * atan2(y, w)
        ez = 0
    else
        ex = asin(sinX)
        ey = atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y))
        ez = atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z))
    end
    local function wrap(r)
        local d = fmod(r * deg, 360)
        return d < 0 and d + 360 or d
    end
    return v3(wrap(ex), wrap(ey), wrap(ez))
end

-- Color ------------------------------------------------------------------------------------
local Color = {}
Color.__index = Color
local function color(r, g, b, a) return setmetatable({r = r or 0, g = g or 0, b = b or 0, a = a or 1}, Color) end
Color.New = color
function Color.White() return color(1, 1, 1, 1) end
function Color.Black() return color(0, 0, 0, 1) end
function Color.Red() return color(1, 0, 0, 1) end
function Color.Green() return color(0, 1, 0, 1) end
function Color.Blue() return color(0, 0, 1, 1) end
function Color.Clear() return color(0, 0, 0, 0) end
function Color.__add(a, b) return color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a) end
function Color.__sub(a, b) return color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a) end
function Color.__mul(a, b)
    if type(b) == "number" then return color(a.r * b, a.g * b, a.b * b, a.a * b) end
    if type(a) == "number" then return color(b.r * a, b.g * a, b.b * a, b.a * a) end
    return color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a)
end
function Color.__div(a, b) return color(a.r / b, a.g / b, a.b / b, a.a / b) end
function Color.__eq(a, b) return a.r == b.r and a.g == b.g and a.b == b.b and a.a == b.a end
function Color.__tostring(c) return format("RGBA(%g, %g, %g, %g)", c.r, c.g, c.b, c.a) end
function Color.Lerp(a, b, t)
    t = clamp01(t)
    return color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
end
function Color:Clone() return color(self.r, self.g, self.b, self.a) end

-- Rect -------------------------------------------------------------------------------------
local Rect = {}
local rectComputed = {
    xMin = function(r) return r.x end,
    yMin = function(r) return r.y end,
    xMax = function(r) return r.x + r.width end,
    yMax = function(r) return r.y + r.height end,
    center = function(r) return v2(r.x + r.width / 2, r.y + r.height / 2) end,
    size = function(r) return v2(r.width, r.height) end,
}
-- Methods first, then the computed read-only fields xMin, yMin, xMax, yMax, center, size.
function Rect.__index(r, key)
    local method = Rect[key]
    if method ~= nil then return method end
    local computed = rectComputed[key]
    if computed then return computed(r) end
    return nil
end
local function rect(x, y, w, h) return setmetatable({x = x or 0, y = y or 0, width = w or 0, height = h or 0}, Rect) end
Rect.New = rect
function Rect.__eq(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end
function Rect.__tostring(r) return format("(x:%g, y:%g, width:%g, height:%g)", r.x, r.y, r.width, r.height) end
function Rect:Contains(p)
    return p.x >= self.x and p.x < self.x + self.width and p.y >= self.y and p.y < self.y + self.height
end
function Rect:Clone() return rect(self.x, self.y, self.width, self.height) end

return {Vector2 = Vector2, Vector3 = Vector3, Vector4 = Vector4, Quaternion = Quaternion, Color = Color, Rect = Rect}
