-- The fast path of bound members: Lua functions that the JIT compiles, calling plain C functions
-- of ours through LuaJIT's FFI instead of lua_CFunctions (which the JIT never compiles).
--
-- Every fast C function has the shape int f(void* binding, void* instance, double* out, double v0,
-- double v1, double v2, double v3): the binding it belongs to, the instance's userdata (passed as
-- its payload address; NULL for statics), a buffer for the up to four values a getter gives and
-- the up to four values a setter takes (as arguments: no memory between the two sides, so no
-- stalled loads of values just stored). It returns 1 when done, 0 when the
-- ordinary binding must handle the call (a destroyed object, a value needing conversion or an
-- error text) and -1 when the C++ threw (its message is pending, raised by `raise`). The
-- ordinary binding (`slow`) thus gives every error exactly as it always has.
local ffi = require("ffi")
local values = require("bridge.valuetypes")

local M = {}

local FastCall = ffi.typeof("int (*)(void*, void*, double*, double, double, double, double)")
local Buffer = ffi.typeof("double[4]")

-- The value shapes: the fields of a value table (none for a plain number or boolean).
local shapes = {
    number = {}, boolean = {},
    Vector2 = {"x", "y"}, Vector3 = {"x", "y", "z"}, Vector4 = {"x", "y", "z", "w"},
    Quaternion = {"x", "y", "z", "w"}, Color = {"r", "g", "b", "a"}, Rect = {"x", "y", "width", "height"},
}

local function fieldList(fields, format)
    local parts = {}
    for i, name in ipairs(fields) do parts[i] = format:gsub("NAME", name):gsub("I", i - 1) end
    return table.concat(parts, ", ")
end

-- Code of a maker of a getter, setter or shortcut for a shape.
local function getterCode(shape, static)
    local fields = shapes[shape]
    local self = static and "" or "self"
    local result
    if shape == "number" then
        result = "io[0]"
    elseif shape == "boolean" then
        result = "io[0] ~= 0"
    else
        result = "setmetatable({" .. fieldList(fields, "NAME = io[I]") .. "}, mt)"
    end
    return (([[
return function(call, binding, io, mt, slow, raise, setmetatable) return function(SELF)
    local r = call(binding, SELFNIL, io, 0, 0, 0, 0)
    if r == 1 then return RESULT end
    if r == 0 then return slow(SELF) end
    return raise()
end end]]):gsub("SELFNIL", static and "nil" or "self"):gsub("SELF", self):gsub("RESULT", result))
end

local function setterCode(shape, static)
    local fields = shapes[shape]
    local check, args
    if shape == "number" then
        check, args = 'type(v) == "number"', "v, 0, 0, 0"
    elseif shape == "boolean" then
        check, args = 'type(v) == "boolean"', "v and 1 or 0, 0, 0, 0"
    else
        local reads, tests, passed = {}, {}, {}
        for i, name in ipairs(fields) do
            reads[i] = ("local f%d = rawget(v, %q)"):format(i, name)
            tests[i] = ('type(f%d) == "number"'):format(i)
            passed[i] = ("f%d"):format(i)
        end
        for i = #fields + 1, 4 do passed[i] = "0" end
        check = 'type(v) == "table" then ' .. table.concat(reads, " ") .. " if " .. table.concat(tests, " and ")
        args = table.concat(passed, ", ")
    end
    local code = ([[
return function(call, binding, slow, raise, type, rawget) return function(SELFCOMMAv)
    if CHECK then
        local r = call(binding, SELFNIL, nil, ARGS)
        if r == 1 then return end
        if r < 0 then return raise() end
    ENDS
    return slow(SELFCOMMAv)
end end]])
    local ends = (shape == "number" or shape == "boolean") and "end" or "end end"
    code = code:gsub("CHECK", check):gsub("ARGS", args):gsub("ENDS", ends)
    return (code:gsub("SELFNIL", static and "nil" or "self"):gsub("SELFCOMMA", static and "" or "self, "))
end

-- A method of one number or boolean argument whose C++ shortcut handles the calls it can; the
-- others go to the ordinary binding. `admitted` caches the metatables of the classes whose
-- instances may be passed as self (checked by `admit` on a first meeting).
local function shortcutCode(shape)
    return (([[
return function(call, binding, slow, raise, admitted, admit, getmetatable, type, select) return function(self, v, ...)
    if type(v) == "TYPE" and select("#", ...) == 0 and (admitted[getmetatable(self)] or admit(self)) then
        local r = call(binding, self, nil, ARG, 0, 0, 0)
        if r == 1 then return end
        if r < 0 then return raise() end
    end
    return slow(self, v, ...)
end end]]):gsub("TYPE", shape):gsub("ARG", shape == "boolean" and "v and 1 or 0" or "v"))
end

-- Each member gets a prototype of its own: the JIT then specializes a call to the closure itself
-- and folds its upvalues into constants (a prototype shared by many closures is only checked as
-- such, and its upvalues are loaded and checked on every call).
local function factory(kind, shape, code)
    return assert(loadstring(code, "=bridge.fastpath(" .. kind .. " " .. shape .. ")"))()
end

local function check(shape)
    if not shapes[shape] then error("no fast path for values of shape " .. tostring(shape), 3) end
end

function M.getter(shape, fn, binding, slow, raise, static)
    check(shape)
    local make = factory("get", shape, getterCode(shape, static))
    return make(ffi.cast(FastCall, fn), ffi.cast("void*", binding), Buffer(), values[shape], slow, raise, setmetatable)
end

function M.setter(shape, fn, binding, slow, raise, static)
    check(shape)
    local make = factory("set", shape, setterCode(shape, static))
    return make(ffi.cast(FastCall, fn), ffi.cast("void*", binding), slow, raise, type, rawget)
end

function M.shortcut(shape, fn, binding, slow, raise, admit)
    if shape ~= "number" and shape ~= "boolean" then error("a shortcut takes a number or a boolean", 2) end
    local make = factory("shortcut", shape, shortcutCode(shape))
    local admitted = {}
    local function admitOnce(self)
        local ok = admit(self)
        if ok then admitted[getmetatable(self)] = true end
        return ok
    end
    return make(ffi.cast(FastCall, fn), ffi.cast("void*", binding), slow, raise, admitted, admitOnce,
        getmetatable, type, select)
end

return M
