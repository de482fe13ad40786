-- Runs a module that is already loaded again, as require ran it the first time (through
-- package.loaders), and puts its new result in package.loaded. When the file no longer compiles,
-- or fails as it runs, the error is raised and the module keeps its old result: code that holds
-- the old one runs on.
local package, ipairs, type, error, pcall, concat = package, ipairs, type, error, pcall, table.concat

return function(name)
    local loaded = package.loaded
    local old = loaded[name]
    if old == nil then error("module '" .. name .. "' is not loaded", 2) end
    local loader
    local tried = {}
    for _, searcher in ipairs(package.loaders) do
        -- A searcher raises the compile error of the file it found, naming the file and the line;
        -- raised again as it stands, without this place in front of it.
        local ok, found = pcall(searcher, name)
        if not ok then error(found, 0) end
        if type(found) == "function" then
            loader = found
            break
        end
        if type(found) == "string" then tried[#tried + 1] = found end
    end
    if not loader then error("module '" .. name .. "' not found:" .. concat(tried), 2) end
    loaded[name] = nil
    local ok, result = pcall(loader, name)
    if not ok then
        loaded[name] = old
        error(result, 0)
    end
    if result ~= nil then
        loaded[name] = result
    elseif loaded[name] == nil then
        loaded[name] = true
    end
    return loaded[name]
end
