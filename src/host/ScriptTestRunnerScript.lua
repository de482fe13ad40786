-- The test runner of `quillmoor test`, run once in the fresh state of every test file: the
-- conventions of busted and luassert (describe, it, before_each, after_each, pending; assert.are.same,
-- assert.is_true, assert.has_error, ...; spy.new, spy.on, stub), one line printed a test.
-- Called with the test file's path and the name it is shown under; returns the results, a list of
-- {name, status = "passed" | "failed" | "pending", message, trace, seconds}.
local testFile, shownAs = ...

local type, pairs, ipairs, tostring, select, error, pcall, xpcall, setmetatable, getmetatable =
    type, pairs, ipairs, tostring, select, error, pcall, xpcall, setmetatable, getmetatable
local format, concat, sort = string.format, table.concat, table.sort
local unpack = unpack

-- Values as a failure message shows them: tables with their keys sorted, a few levels deep.
local function show(value, depth)
    depth = depth or 0
    if type(value) == "string" then return format("%q", value) end
    if type(value) ~= "table" then return tostring(value) end
    if depth >= 3 then return "{...}" end
    local keys = {}
    for k in pairs(value) do keys[#keys + 1] = k end
    sort(keys, function(a, b)
        if type(a) == type(b) and (type(a) == "number" or type(a) == "string") then return a < b end
        return type(a) < type(b)
    end)
    local parts = {}
    for _, k in ipairs(keys) do
        local key = type(k) == "string" and k:match("^[%a_][%w_]*$") and k or "[" .. show(k, depth + 1) .. "]"
        parts[#parts + 1] = key .. " = " .. show(value[k], depth + 1)
    end
    return "{" .. concat(parts, ", ") .. "}"
end

local function same(a, b, seen)
    if a == b then return true end
    if type(a) ~= "table" or type(b) ~= "table" then return false end
    seen = seen or {}
    if seen[a] == b then return true end
    seen[a] = b
    for k, v in pairs(a) do
        if not same(v, b[k], seen) then return false end
    end
    for k in pairs(b) do
        if a[k] == nil then return false end
    end
    return true
end

-- Spies: a callable table that records its calls and passes them on.
local spyMeta = {}
spyMeta.__index = spyMeta
spyMeta.__call = function(self, ...)
    self.calls[#self.calls + 1] = { n = select("#", ...), ... }
    if self.callback then return self.callback(...) end
end
function spyMeta:clear()
    self.calls = {}
    return self
end
function spyMeta:revert()
    if self.target then self.target[self.key] = self.original end
    return self
end
local function isSpy(value) return type(value) == "table" and getmetatable(value) == spyMeta end

spy = {}
function spy.new(callback) return setmetatable({ calls = {}, callback = callback }, spyMeta) end
-- Replaces target[key] by a spy that calls the original.
function spy.on(target, key)
    local original = target[key]
    local s = setmetatable({ calls = {}, callback = original, target = target, key = key, original = original }, spyMeta)
    target[key] = s
    return s
end
spy.is_spy = isSpy
-- A spy in place of target[key] that returns the values given and calls nothing.
function stub(target, key, ...)
    local results = { n = select("#", ...), ... }
    local s = spy.on(target, key)
    s.callback = function() return unpack(results, 1, results.n) end
    return s
end

local function argumentsMatch(call, expected)
    if call.n ~= expected.n then return false end
    for i = 1, expected.n do
        if not same(expected[i], call[i]) then return false end
    end
    return true
end

local function showArguments(list)
    local parts = {}
    for i = 1, list.n do parts[i] = show(list[i]) end
    return "(" .. concat(parts, ", ") .. ")"
end

local function errorText(e)
    if type(e) == "table" and e.message then return tostring(e.message) end
    return tostring(e)
end

-- Each check answers (holds, what it says when it should have held, ... when it should not have).
local checks = {}
function checks.same(expected, actual)
    return same(expected, actual), "expected objects to be the same\n  expected: " .. show(expected) ..
        "\n  actual:   " .. show(actual), "expected objects not to be the same: " .. show(actual)
end
function checks.equal(expected, actual)
    return expected == actual, "expected objects to be equal\n  expected: " .. show(expected) ..
        "\n  actual:   " .. show(actual), "expected objects not to be equal: " .. show(actual)
end
checks.equals = checks.equal
function checks.near(expected, actual, tolerance)
    local holds = type(actual) == "number" and math.abs(expected - actual) <= tolerance
    return holds, format("expected %s to be within %s of %s", show(actual), show(tolerance), show(expected)),
        format("expected %s not to be within %s of %s", show(actual), show(tolerance), show(expected))
end
checks["true"] = function(v) return v == true, "expected true, got " .. show(v), "expected anything but true" end
checks["false"] = function(v) return v == false, "expected false, got " .. show(v), "expected anything but false" end
checks["nil"] = function(v) return v == nil, "expected nil, got " .. show(v), "expected a value, got nil" end
function checks.truthy(v) return not not v, "expected a truthy value, got " .. show(v), "expected a falsy value, got " .. show(v) end
function checks.falsy(v) return not v, "expected a falsy value, got " .. show(v), "expected a truthy value, got " .. show(v) end
for _, kind in ipairs({ "number", "string", "table", "function", "boolean", "userdata", "thread" }) do
    checks[kind] = function(v)
        return type(v) == kind, "expected a " .. kind .. ", got " .. show(v), "expected anything but a " .. kind
    end
end
function checks.matches(pattern, text)
    local holds = type(text) == "string" and text:match(pattern) ~= nil
    return holds, format("expected %s to match %q", show(text), pattern), format("expected %s not to match %q", show(text), pattern)
end
checks.match = checks.matches
-- has_error(fn[, message]): fn raises; with a message, that one (with or without its "file:line: ").
function checks.error(fn, expected)
    local ok, e = pcall(fn)
    if ok then return false, "expected an error, none was raised", "expected no error" end
    local text = errorText(e)
    if expected ~= nil then
        local holds = same(expected, e) or text == tostring(expected) or text:gsub("^[^\n]-:%d+: ", "", 1) == tostring(expected)
        return holds, "expected the error " .. show(expected) .. ", got " .. show(text),
            "expected any error but " .. show(expected)
    end
    return true, "", "expected no error, got " .. show(text)
end
checks.errors = checks.error
function checks.called(s, times)
    if not isSpy(s) then return false, "expected a spy, got " .. show(s), "expected a spy, got " .. show(s) end
    local count = #s.calls
    if times == nil then
        return count > 0, "expected the spy to be called, it was not", "expected the spy not to be called, it was called " .. count .. " times"
    end
    return count == times, format("expected the spy to be called %d times, it was called %d times", times, count),
        format("expected the spy not to be called %d times", times)
end
function checks.called_with(s, ...)
    if not isSpy(s) then return false, "expected a spy, got " .. show(s), "expected a spy, got " .. show(s) end
    local expected = { n = select("#", ...), ... }
    local seen = {}
    for i, call in ipairs(s.calls) do
        if argumentsMatch(call, expected) then return true, "", "expected no call with " .. showArguments(expected) end
        seen[i] = showArguments(call)
    end
    return false, "expected a call with " .. showArguments(expected) .. ", calls: " ..
        (#seen > 0 and concat(seen, ", ") or "none"), ""
end
-- assert.are.same, assert.is_not.equal, assert.has_no.errors, assert.spy(s).was.called(2): the
-- words before the check only read well, but "not" and "no" turn it round.
local modifiers = { is = true, are = true, was = true, has = true, does = true, ["not"] = "negate", no = "negate" }

local function chain(negated, subject, hasSubject)
    return setmetatable({}, {
        __index = function(_, key)
            local words, name = {}, nil
            for word in tostring(key):gmatch("[^_]+") do words[#words + 1] = word end
            local negate = negated
            local i = 1
            while i <= #words and modifiers[words[i]:lower()] do
                if modifiers[words[i]:lower()] == "negate" then negate = not negate end
                i = i + 1
            end
            if i > #words then return chain(negate, subject, hasSubject) end
            name = concat(words, "_", i):lower()
            if name == "spy" or name == "stub" then
                return function(s) return chain(negate, s, true) end
            end
            local check = checks[name]
            if not check then error("assert has no check named '" .. tostring(key) .. "'", 2) end
            return function(...)
                local holds, failure, negatedFailure
                if hasSubject then
                    holds, failure, negatedFailure = check(subject, ...)
                else
                    holds, failure, negatedFailure = check(...)
                end
                if negate then holds, failure = not holds, negatedFailure end
                if not holds then error(failure, 2) end
            end
        end,
        __call = function(_, value, message, ...)
            if not value then error(message or "assertion failed!", 2) end
            return value, message, ...
        end,
    })
end
assert = chain(false)

-- The tree of blocks, filled while the file runs (describe bodies run at once, as busted's do).
local root = { name = nil, children = {}, before = {}, after = {} }
local current = root

function describe(name, body)
    local block = { name = tostring(name), children = {}, before = {}, after = {}, parent = current }
    current.children[#current.children + 1] = block
    local outer = current
    current = block
    local ok, e = pcall(body)
    current = outer
    if not ok then
        block.children[#block.children + 1] = { name = "(describe)", broken = e, parent = block }
    end
end
context = describe

function it(name, body)
    current.children[#current.children + 1] = { name = tostring(name), body = body, parent = current }
end
function pending(name)
    current.children[#current.children + 1] = { name = tostring(name), parent = current }
end
function before_each(fn) current.before[#current.before + 1] = fn end
function after_each(fn) current.after[#current.after + 1] = fn end

local function fullName(test)
    local parts = {}
    local block = test.parent
    while block and block.name do
        table.insert(parts, 1, block.name)
        block = block.parent
    end
    parts[#parts + 1] = test.name
    return concat(parts, " ")
end

local function capture(e)
    return { message = errorText(e), trace = debug.traceback("", 2) }
end

local results = {}
local function record(test, status, failure, started)
    local result = {
        name = fullName(test),
        status = status,
        message = failure and failure.message or nil,
        trace = failure and failure.trace or nil,
        seconds = started and (os.clock() - started) or 0,
    }
    results[#results + 1] = result
    local mark = status == "passed" and "ok     " or status == "pending" and "pending" or "FAIL   "
    io.stdout:write(format("%s %s: %s\n", mark, shownAs, result.name))
    if failure then io.stdout:write("        " .. failure.message:gsub("\n", "\n        ") .. "\n") end
    io.stdout:flush()
end

local function chainOf(block)
    local list = {}
    while block do
        table.insert(list, 1, block)
        block = block.parent
    end
    return list
end

local function runTest(test)
    if test.broken then return record(test, "failed", capture(test.broken)) end
    if not test.body then return record(test, "pending") end
    local started = os.clock()
    local blocks = chainOf(test.parent)
    local failure
    local function step(fn)
        if failure then return end
        local ok, e = xpcall(fn, capture)
        if not ok then failure = e end
    end
    for _, block in ipairs(blocks) do
        for _, fn in ipairs(block.before) do step(fn) end
    end
    step(test.body)
    -- After-hooks run even when the test failed, innermost first; their own failure counts too.
    local testFailure = failure
    failure = nil
    for i = #blocks, 1, -1 do
        for _, fn in ipairs(blocks[i].after) do step(fn) end
    end
    failure = testFailure or failure
    record(test, failure and "failed" or "passed", failure, started)
end

local function runBlock(block)
    for _, child in ipairs(block.children) do
        if child.children then runBlock(child) else runTest(child) end
    end
end

-- Under the name it is shown by, so that messages and tracebacks point at it plainly.
local source, readError = io.open(testFile, "rb")
local chunk, loadError
if source then
    chunk, loadError = loadstring(source:read("*a"), "@" .. shownAs)
    source:close()
else
    loadError = readError
end
if not chunk then
    record({ name = "(file)" }, "failed", { message = loadError, trace = "" })
    return results
end
current = root
local ok, e = xpcall(chunk, capture)
current = root
if not ok then
    record({ name = "(file)" }, "failed", e)
    return results
end
runBlock(root)
return results
