-- The glue between `quillmoor test` and busted, run once in the fresh state of every test file.
-- It loads busted and luassert from the system's Lua folders, runs the file through busted's own
-- executors (describe, it, pending, before_each, setup, ...; assert, spy, stub, mock, match) and
-- prints one line a test.
-- Called with the test file's path, the name it is shown under and the system's Lua folders (a
-- list). Returns the results, a list of {name, status = "passed" | "failed" | "pending", message,
-- trace, seconds}; or nil and the error when busted cannot be loaded.
local testFile, shownAs, systemFolders = ...

local format, concat = string.format, table.concat

local function joined(list, more)
    if list == "" then return more end
    return list .. ";" .. more
end
-- After the game's own folders: a module of the game is never shadowed by a tool's.
for _, folder in ipairs(systemFolders) do
    package.path = joined(package.path, folder .. "/?.lua;" .. folder .. "/?/init.lua")
    package.cpath = joined(package.cpath, folder .. "/?.so")
end

-- busted's command-line runner is not used: it ends the process (os.exit) once its files are done,
-- and it runs only once a state.
local loaded, busted = pcall(function()
    local core = require("busted.core")()
    require("busted")(core)
    -- ffi stays loaded across the file's insulation, which it does not survive.
    require("busted.luajit")()
    return core
end)
if not loaded then return nil, tostring(busted) end
-- A test file may start with require("busted.runner")() so that it can also be run by itself; the
-- files run here, so that call does nothing.
package.loaded["busted.runner"] = function() end

local results = {}
local function record(name, status, message, trace, seconds)
    results[#results + 1] = { name = name, status = status, message = message, trace = trace, seconds = seconds or 0 }
    local mark = status == "passed" and "ok     " or status == "pending" and "pending" or "FAIL   "
    io.stdout:write(format("%s %s: %s\n", mark, shownAs, name))
    if message then io.stdout:write("        " .. message:gsub("\n", "\n        ") .. "\n") end
    io.stdout:flush()
end

-- The describe blocks' names and the element's, joined by spaces; a hook without a name goes by
-- its kind ("before_each").
local function fullName(element)
    local names = { element.name or element.descriptor }
    local parent = busted.context.parent(element)
    while parent and parent.descriptor ~= "file" and parent.descriptor ~= "suite" do
        table.insert(names, 1, parent.name or parent.descriptor)
        parent = busted.context.parent(parent)
    end
    return concat(names, " ")
end

-- A test's failure is kept for its end; one anywhere else (a describe body, a hook, the file's own
-- code) fails on its own line, as it keeps tests from running or from cleaning up.
local failures = {}
local function onFailure(element, _, message, trace)
    local traceback = trace and trace.traceback or ""
    if element.descriptor == "it" then
        failures[element] = failures[element] or { message = message, trace = traceback }
    else
        record(element.descriptor == "file" and "(file)" or fullName(element), "failed", message, traceback)
    end
    return nil, true
end
busted.subscribe({ "failure" }, onFailure)
busted.subscribe({ "error" }, onFailure)

busted.subscribe({ "test", "end" }, function(element, _, status)
    local failure = failures[element]
    failures[element] = nil
    if status == "success" then
        record(fullName(element), "passed", nil, nil, element.duration)
    elseif status == "pending" then
        record(fullName(element), "pending", nil, nil, element.duration)
    else
        record(fullName(element), "failed", failure and failure.message or status, failure and failure.trace or "",
            element.duration)
    end
    return nil, true
end)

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
    record("(file)", "failed", loadError, "")
    return results
end

-- Tracebacks end where busted's own calls begin.
local function getTrace(_, info)
    local cut = info.traceback:find("\n%s*%[C]")
    info.traceback = info.traceback:sub(1, cut)
    return info
end
busted.executors.file(shownAs, setmetatable({ getTrace = getTrace }, { __call = chunk }))
require("busted.execute")(busted)(1, {})
busted.publish({ "exit" })
return results
