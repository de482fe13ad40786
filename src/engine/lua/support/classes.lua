-- Member lookup of bound classes, written in Lua so that the JIT compiles it.
--
-- Each class has a record {methods, getters, setters, staticGetters, staticSetters, bases}:
-- `methods` is the class table scripts see (functions, statics, constants), the getter and setter
-- tables map a property name to a function of (self) and (self, value), and `bases` lists the
-- records of the direct base classes in declaration order. Bases are searched when a key is
-- looked up, depth first, so members added to a base at any time are seen by every class derived
-- from it. A base's constructor ("New") is never inherited.
local rawget, rawset, type, tostring, error, select, unpack = rawget, rawset, type, tostring, error, select, unpack

local M = {}

function M.newRecord()
    return {methods = {}, getters = {}, setters = {}, staticGetters = {}, staticSetters = {}, bases = {}}
end

function M.addBase(record, base)
    local bases = record.bases
    bases[#bases + 1] = base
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
-- lookup: classes that scripts never touch cost nothing more at start.
local bytecode = {}
local function compile(code, ...)
    local dumped = bytecode[code]
    if not dumped then
        dumped = string.dump(assert(loadstring(code, "=bridge.classes")), true)
        bytecode[code] = dumped
    end
    return assert(loadstring(dumped, "=bridge.classes"))(...)
end

-- A metamethod that compiles the real one, puts it in meta[field] and hands the call over.
local function compiledOnFirstUse(meta, field, code, ...)
    local upvalues = {...}
    local count = select("#", ...)
    return function(...)
        local real = compile(code, unpack(upvalues, 1, count))
        meta[field] = real
        return real(...)
    end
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
local function instanceIndex(record, meta)
    return compiledOnFirstUse(meta, "__index", instanceIndexCode, rawget, inheritedMember, record, record.methods,
        record.getters)
end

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
local function instanceNewIndex(record, className, meta)
    return compiledOnFirstUse(meta, "__newindex", instanceNewIndexCode, rawget, inheritedSetter, noMember, record,
        record.setters, className)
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
local function staticIndex(record, meta)
    return compiledOnFirstUse(meta, "__index", staticIndexCode, rawget, inheritedMember, record, record.staticGetters)
end

local function staticNewIndex(record)
    local setters = record.staticSetters
    return function(t, key, value)
        local s = rawget(setters, key) or inheritedSetter(record, key, "staticSetters")
        if s == nil then
            rawset(t, key, value)
        else
            s(value)
        end
    end
end

-- The metamethods of a class just bound: `classMeta` is its class table's metatable, `meta` its
-- instances' metatable.
function M.bindClass(record, className, classMeta, meta)
    classMeta.__index = staticIndex(record, classMeta)
    classMeta.__newindex = staticNewIndex(record)
    meta.__index = instanceIndex(record, meta)
    meta.__newindex = instanceNewIndex(record, className, meta)
end

return M
