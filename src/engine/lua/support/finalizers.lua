-- Finalizers that scripts set run protected. This LuaJIT rethrows a finalizer's error from
-- whatever allocation ran the collector: out of a C++ call into the API outside any protected
-- call, inside an unrelated script's call, or through the exit of compiled code, which does not
-- survive it (the process faults). So every way a script sets a finalizer (the metatable of a
-- newproxy, debug.setmetatable, ffi.gc, ffi.metatype) gets a wrapper that calls it under xpcall
-- and logs its error with the traceback; nothing reaches the collector. Run once per state,
-- before any script.
local log = require("bridge.log")
local ffi = require("ffi")
local traceback = debug.traceback
local xpcall, type, rawget, rawset, getmetatable, setmetatable = xpcall, type, rawget, rawset, getmetatable, setmetatable

-- One wrapper per finalizer (weak both ways, so neither keeps the other alive).
local wrappers = setmetatable({}, {__mode = "kv"})
local isWrapper = setmetatable({}, {__mode = "k"})

local function protect(finalizer)
    if finalizer == nil or isWrapper[finalizer] then return finalizer end
    local wrapper = wrappers[finalizer]
    if wrapper then return wrapper end
    wrapper = function(object)
        local ok, err = xpcall(finalizer, traceback, object)
        if not ok then log.scriptError("error in a finalizer: " .. tostring(err)) end
    end
    wrappers[finalizer], isWrapper[wrapper] = wrapper, true
    return wrapper
end

-- A metatable whose __gc is assigned while it has none gets the wrapper stored instead.
local watch = {__newindex = function(meta, key, value)
    if key == "__gc" then value = protect(value) end
    rawset(meta, key, value)
end}

local function protectField(meta)
    local finalizer = rawget(meta, "__gc")
    if finalizer ~= nil then rawset(meta, "__gc", protect(finalizer)) end
end

local rawNewproxy = newproxy
function newproxy(base)
    local proxy = rawNewproxy(base)
    if base == true then setmetatable(getmetatable(proxy), watch) end
    return proxy
end

local rawSetmetatable = debug.setmetatable
function debug.setmetatable(object, meta)
    if type(object) == "userdata" and type(meta) == "table" then
        protectField(meta)
        if getmetatable(meta) == nil then setmetatable(meta, watch) end
    end
    return rawSetmetatable(object, meta)
end

local rawGc, rawMetatype = ffi.gc, ffi.metatype
function ffi.gc(cdata, finalizer)
    return rawGc(cdata, protect(finalizer))
end
function ffi.metatype(ct, meta)
    -- The metatable of a metatype must not change once made, so wrapping now covers it.
    if type(meta) == "table" then protectField(meta) end
    return rawMetatype(ct, meta)
end
