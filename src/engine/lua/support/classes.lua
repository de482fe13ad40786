-- Member lookup of bound classes, written in Lua so that the JIT compiles it.
--
-- The binder (C++) makes each class a record {name, methods, getters, setters, staticGetters,
-- staticSetters, bases}: `methods` is the class table scripts see (functions, statics,
-- constants), the getter and setter tables map a property name to a function of (self) and
-- (self, value), and `bases` lists the records of the direct base classes in declaration order.
-- Bases are searched when a key is looked up, depth first, so members added to a base at any time
-- are seen by every class derived from it. A base's constructor ("New") is never inherited.
local rawget, rawset, type, tostring, error, getmetatable = rawget, rawset, type, tostring, error, getmetatable

local M = {}

-- The record of every class metatable and instance metatable, filled in by the binder.
local recordOf = {}
M.recordOf = recordOf

-- A record's members wait in the binder (record.pending) until the class is first used; the
-- binder sets M.installMembers(record), which puts them in the record's tables.
local function installed(record)
    if record.pending then M.installMembers(record) end
    return record
end

-- A value of a base's class table, or a base's getter from the table named `getters`.
local function inheritedMember(record, key, getters)
    local bases = record.bases
    for i = 1, #bases do
        local base = bases[i]
        if key ~= "New" then
            local m = rawget(base.methods, key)
            if m ~= nil then return m, nil end
        end
        local g = rawget(base[getters], key)
        if g ~= nil then return nil, g end
        local m2, g2 = inheritedMember(base, key, getters)
        if m2 ~= nil or g2 ~= nil then return m2, g2 end
    end
    return nil, nil
end

local function inheritedSetter(record, key, setters)
    local bases = record.bases
    for i = 1, #bases do
        local base = bases[i]
        local s = rawget(base[setters], key) or inheritedSetter(base, key, setters)
        if s ~= nil then return s end
    end
    return nil
end

local function keyText(key)
    if type(key) == "string" or type(key) == "number" then return tostring(key) end
    return "(" .. type(key) .. ")"
end

-- Each class's metamethods get prototypes of their own: the JIT then specializes a lookup to the
-- class's closure and folds its upvalues (the class's tables) into constants, where a prototype
-- shared by many closures is only checked as such and its upvalues are loaded on every call.
-- The source is compiled once; each class loads its bytecode (several times faster), at its first
-- lookup: binding a class costs no Lua call, and classes that scripts never touch cost nothing more.
local bytecode = {}
local function compile(code, ...)
    local dumped = bytecode[code]
    if not dumped then
        dumped = string.dump(assert(loadstring(code, "=bridge.classes")), true)
        bytecode[code] = dumped
    end
    return assert(loadstring(dumped, "=bridge.classes"))(...)
end

-- The instance metatable's __index and __newindex: methods first, then properties.
local instanceIndexCode = [[
local rawget, inheritedMember, record, methods, getters = ...
return function(self, key)
    local m = rawget(methods, key)
    if m ~= nil then return m end
    local g = rawget(getters, key)
    if g ~= nil then return g(self) end
    m, g = inheritedMember(record, key, "getters")
    if g ~= nil then return g(self) end
    return m
end]]

local instanceNewIndexCode = [[
local rawget, inheritedSetter, noMember, record, setters, className = ...
return function(self, key, value)
    local s = rawget(setters, key) or inheritedSetter(record, key, "setters")
    if s == nil then noMember(className, key) end
    s(self, value)
end]]
local function noMember(className, key)
    error(className .. ": no member '" .. keyText(key) .. "' to set", 0)
end

-- The class table's metatable: static properties and the bases' statics. Other new fields of a
-- class table are allowed (scripts may extend classes).
local staticIndexCode = [[
local rawget, inheritedMember, record, getters = ...
return function(_, key)
    local g = rawget(getters, key)
    if g ~= nil then return g() end
    local m
    m, g = inheritedMember(record, key, "staticGetters")
    if g ~= nil then return g() end
    return m
end]]

-- What the binder puts in every class's metatables: each compiles its class's own metamethod on
-- the first lookup, puts it in the metatable it was reached through and hands the call over.
-- A metamethod is called with the value whose metatable holds it (Lua passes the table it was
-- found on, not the script table that fell back to it), so getmetatable finds the class.
function M.instanceIndex(self, key)
    local meta = getmetatable(self)
    local record = installed(recordOf[meta])
    local real = compile(instanceIndexCode, rawget, inheritedMember, record, record.methods, record.getters)
    meta.__index = real
    return real(self, key)
end

function M.instanceNewIndex(self, key, value)
    local meta = getmetatable(self)
    local record = installed(recordOf[meta])
    local real = compile(instanceNewIndexCode, rawget, inheritedSetter, noMember, record, record.setters, record.name)
    meta.__newindex = real
    return real(self, key, value)
end

function M.staticIndex(classTable, key)
    local meta = getmetatable(classTable)
    local record = installed(recordOf[meta])
    local real = compile(staticIndexCode, rawget, inheritedMember, record, record.staticGetters)
    meta.__index = real
    local member = rawget(record.methods, key)  -- put there just now
    if member ~= nil then return member end
    return real(classTable, key)
end

-- Static assignments are rare: one function serves every class.
function M.staticNewIndex(classTable, key, value)
    local record = installed(recordOf[getmetatable(classTable)])
    local s = rawget(record.staticSetters, key) or inheritedSetter(record, key, "staticSetters")
    if s == nil then
        rawset(classTable, key, value)
    else
        s(value)
    end
end

return M
