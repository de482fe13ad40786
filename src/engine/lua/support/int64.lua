-- 64-bit integers. C++ passes int64/uint64 values as plain numbers while |v| < 10^14 and as
-- LuaJIT boxed integers (int64_t / uint64_t cdata) beyond, so no bit is ever lost.
local ffi = require("ffi")
local bit = require("bit")

local I64 = ffi.typeof("int64_t")
local U64 = ffi.typeof("uint64_t")
local TWO32 = 4294967296
local TWO63 = 9223372036854775808
local TWO64 = 18446744073709551616

local int64 = {}

-- true for boxed int64 and uint64 values (not for plain numbers).
function int64.isInt64(v)
    return ffi.istype(I64, v) or ffi.istype(U64, v)
end

-- Plain decimal digits (no "LL"/"ULL") for numbers and boxed integers alike.
function int64.tostring(v)
    if type(v) == "cdata" and int64.isInt64(v) then
        return (string.gsub(tostring(v), "U?LL$", ""))
    end
    if type(v) == "number" and v == math.floor(v) then
        if v >= -TWO63 and v < TWO63 then
            return (string.gsub(tostring(I64(v)), "LL$", ""))
        elseif v >= 0 and v < TWO64 then
            return (string.gsub(tostring(U64(v)), "ULL$", ""))
        end
    end
    return tostring(v)
end

local function parse(text, unsigned, who)
    local sign, digits = string.match(text, "^%s*([+-]?)(%d+)%s*$")
    if not digits then error(who .. ": not a decimal integer: '" .. text .. "'", 3) end
    if unsigned and sign == "-" then error(who .. ": negative value '" .. text .. "'", 3) end
    local limit
    if unsigned then
        limit = U64(0) - 1
    elseif sign == "-" then
        limit = bit.lshift(U64(1), 63)
    else
        limit = bit.lshift(U64(1), 63) - 1
    end
    local value = U64(0)
    for i = 1, #digits do
        local d = string.byte(digits, i) - 48
        if value > (limit - d) / 10 then error(who .. ": out of range: '" .. text .. "'", 3) end
        value = value * 10 + d
    end
    if unsigned then return value end
    if sign == "-" then value = U64(0) - value end
    return ffi.cast(I64, value)
end

local function convert(v, unsigned, who)
    if type(v) == "string" then return parse(v, unsigned, who) end
    if type(v) == "number" then
        if v ~= math.floor(v) then error(who .. ": not an integer: " .. tostring(v), 3) end
        if unsigned then
            if v < 0 or v >= TWO64 then error(who .. ": out of range: " .. tostring(v), 3) end
            return U64(v)
        end
        if v < -TWO63 or v >= TWO63 then error(who .. ": out of range: " .. tostring(v), 3) end
        return I64(v)
    end
    if int64.isInt64(v) then return ffi.cast(unsigned and U64 or I64, v) end
    error(who .. ": number or decimal text expected, got " .. type(v), 3)
end

-- A boxed int64 from decimal text, a number or another boxed integer.
function int64.new(v) return convert(v, false, "int64.new") end
-- The same as uint64.
function int64.newUnsigned(v) return convert(v, true, "int64.newUnsigned") end

-- For the C++ side: the value from its two 32-bit halves (numbers 0 .. 2^32-1).
function int64.fromHalves(hi, lo, unsigned)
    local bits = U64(hi) * TWO32 + lo
    if unsigned then return bits end
    return ffi.cast(I64, bits)
end

-- For the C++ side: kind (1 int64, 2 uint64; nil for any other value), high and low halves.
function int64.toHalves(v)
    local kind
    if ffi.istype(I64, v) then
        kind = 1
    elseif ffi.istype(U64, v) then
        kind = 2
    else
        return nil
    end
    local bits = ffi.cast(U64, v)
    return kind, tonumber(bits / TWO32), tonumber(bits % TWO32)
end

return int64
