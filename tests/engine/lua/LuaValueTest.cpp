/*
 * Checks how values cross between C++ and Lua: 64-bit integers, range checks, strings and bytes,
 * arrays, optionals, the math types and callbacks. Arguments of a compiled chunk's call<T> are
 * pushed to Lua, and its results are read back as T. A chunk that returns its arguments therefore
 * tests both directions at once, while eval tests the reading of values that a script made. A
 * value that does not fit the requested type raises a LuaError, whose text several tests compare
 * in full.
 */
#include "engine/lua/LuaStack.h"

#include "LuaTestSupport.h"
#include "engine/base/Log.h"
#include "engine/lua/LuaCallback.h"
#include "engine/lua/LuaState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using engine::LuaError;
using engine::LuaFunction;
using engine::LuaState;
using testsupport::compile;
using testsupport::eval;

class LuaValues : public ::testing::Test {
protected:
    // Starts the state before the helper chunks are compiled. identity_ gives back its arguments,
    // for round trips. describe_ tells which form a value took inside Lua, for example "number 0"
    // or "cdata 100000000000000".
    void SetUp() override {
        state_.start();
        identity_ = compile(state_, "return ...");
        describe_ = compile(state_, "local v = ... return type(v) .. ' ' .. int64.tostring(v)");
    }
    LuaState state_;
    // Declared after state_ and so destroyed before it, while the state that they were compiled in
    // is still open.
    LuaFunction identity_, describe_;
};

TEST_F(LuaValues, Int64RoundTripsExactlyAcrossTheBoundaries) {
    // The limit between the two forms: 99999999999999 arrives as a plain Lua number,
    // 100000000000000 as a boxed 64-bit integer. This is well below 2^53, up to which a double
    // holds each integer exactly.
    constexpr int64_t kPlain = 100000000000000;  // 10^14
    struct Case {
        int64_t value;
        const char* luaType;
    } cases[] = {
        {0, "number"},
        {kPlain - 1, "number"},
        {-(kPlain - 1), "number"},
        {kPlain, "cdata"},
        {-kPlain, "cdata"},
        {int64_t(1) << 53, "cdata"},
        {(int64_t(1) << 53) + 1, "cdata"},
        {std::numeric_limits<int64_t>::min(), "cdata"},
        {std::numeric_limits<int64_t>::max(), "cdata"},
    };
    for (const auto& c : cases) {
        // 2^53 + 1 is the telling row: no double can hold it, so passing it as a plain number
        // would bring back 2^53.
        EXPECT_EQ(identity_.call<int64_t>(c.value), c.value);
        EXPECT_EQ(describe_.call<std::string>(c.value), std::string(c.luaType) + " " + std::to_string(c.value));
    }
    // Read as signed, this bit pattern would be -1, so the box has to keep its unsigned type.
    const uint64_t maxU = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(identity_.call<uint64_t>(maxU), maxU);
    EXPECT_EQ(describe_.call<std::string>(maxU), "cdata 18446744073709551615");
    EXPECT_EQ(identity_.call<uint64_t>(uint64_t(kPlain) - 1), uint64_t(kPlain) - 1);
}

TEST_F(LuaValues, Int64FromScriptNumbersTextAndBoxedValues) {
    // The digits are given as text because a plain Lua number literal of this size is rounded to a
    // double.
    EXPECT_EQ(eval<int64_t>(state_, "int64.new('-9223372036854775808')"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(eval<int64_t>(state_, "int64.new('9223372036854775807')"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(eval<uint64_t>(state_, "int64.newUnsigned('18446744073709551615')"), std::numeric_limits<uint64_t>::max());
    // The LL suffix makes a LuaJIT 64-bit literal, so 2^53 + 1 survives.
    EXPECT_EQ(eval<int64_t>(state_, "9007199254740993LL"), 9007199254740993);
    EXPECT_EQ(eval<int64_t>(state_, "2^53"), int64_t(1) << 53);
    // In Lua ^ binds tighter than the minus sign, so this is -(2^63), which a double holds
    // exactly.
    EXPECT_EQ(eval<int64_t>(state_, "-2^63"), std::numeric_limits<int64_t>::min());
    EXPECT_TRUE(eval<bool>(state_, "int64.isInt64(int64.new(5)) and not int64.isInt64(5)"));
    // Arithmetic between a boxed integer and a number stays in 64-bit integers: 7 * 3 prints as
    // 21.
    EXPECT_EQ(eval<std::string>(state_, "int64.tostring(int64.new(7) * 3)"), "21");
    EXPECT_EQ(eval<std::string>(state_, "int64.tostring(2^53)"), "9007199254740992");
    // One above the int64 maximum, digits followed by a letter, and a negative value for the
    // unsigned form each end in an error.
    EXPECT_THROW(eval<int>(state_, "int64.new('9223372036854775808')"), LuaError);
    EXPECT_THROW(eval<int>(state_, "int64.new('12x')"), LuaError);
    EXPECT_THROW(eval<int>(state_, "int64.newUnsigned(-1)"), LuaError);
}

TEST_F(LuaValues, IntegersMustBeIntegralAndInRange) {
    struct Case {
        const char* expression;
        const char* error;  // null: converts
    } cases[] = {
        {"2147483647", nullptr},
        {"-2147483648", nullptr},
        {"2147483648", "bad result from main chunk of test: int32 expected, got number 2147483648"},
        {"1.5", "bad result from main chunk of test: int32 expected, got number 1.5"},
        {"'7'", nullptr},  // numeric text converts, as in Lua
        {"'seven'", "bad result from main chunk of test: number expected, got string"},
        {"int64.new('5')", nullptr},
        {"int64.new('5000000000')", "bad result from main chunk of test: int32 expected, got int64 5000000000LL"},
    };
    // Each row is checked on both ways out: a normal return needs a row without an error, a throw
    // needs a row with one. The "test" in the messages is the chunk name that compile gives.
    for (const auto& c : cases) {
        try {
            eval<int32_t>(state_, c.expression);
            EXPECT_EQ(c.error, nullptr) << c.expression;
        } catch (const LuaError& e) {
            // This has to stop the test, since comparing a std::string with a null pointer below
            // would be undefined.
            ASSERT_NE(c.error, nullptr) << c.expression << ": " << e.message();
            EXPECT_EQ(e.message(), c.error);
        }
    }
    // 256 is one more than a uint8_t holds. It must be refused, not wrapped round to 0.
    EXPECT_THROW(eval<uint8_t>(state_, "256"), LuaError);
    EXPECT_THROW(eval<uint64_t>(state_, "-1"), LuaError);
    // 2^63 is one above the int64_t maximum but fits uint64_t, as the next line shows.
    EXPECT_THROW(eval<int64_t>(state_, "2^63"), LuaError);
    EXPECT_EQ(eval<uint64_t>(state_, "2^63"), uint64_t(1) << 63);
    // A boxed unsigned value must not turn into a negative number when it is read as signed.
    EXPECT_THROW(eval<int64_t>(state_, "int64.newUnsigned('9223372036854775808')"), LuaError);
}

TEST_F(LuaValues, StringsAndByteStringsKeepEveryByte) {
    // The length is given because the constructor would otherwise stop at the NUL and keep only
    // "a".
    std::string withNul("a\0b\xff", 4);
    EXPECT_EQ(identity_.call<std::string>(withNul), withNul);
    std::vector<uint8_t> bytes{0, 1, 0xfe, 0};
    EXPECT_EQ(identity_.call<std::vector<uint8_t>>(bytes), bytes);
    // Bytes become a Lua string, whose length counts the zeros at the start and the end.
    EXPECT_EQ(compile(state_, "return #(...)").call<int>(bytes), 4);
    EXPECT_EQ(identity_.call<std::string>(12), "12");  // numbers read as text, as Lua does
    // The cast makes the argument a C string pointer; a null one arrives as nil, not as empty
    // text.
    EXPECT_EQ(compile(state_, "return type(...)").call<std::string>(static_cast<const char*>(nullptr)), "nil");
}

TEST_F(LuaValues, ArraysAndOptionals) {
    std::vector<int> values{3, 1, 2};
    // Several result types come back as one tuple. Lua counts from 1, so t[1] is 3 and t[3] is 2.
    auto counted = compile(state_, "local t = ... return #t, t[1], t[3]").call<int, int, int>(values);
    EXPECT_EQ(counted, std::make_tuple(3, 3, 2));
    EXPECT_EQ(eval<std::vector<std::string>>(state_, "{'a', 'b'}"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ((eval<std::array<int, 2>>(state_, "{4, 5}")), (std::array<int, 2>{4, 5}));
    try {
        eval<std::vector<int>>(state_, "{1, 'two'}");
        FAIL();
    } catch (const LuaError& e) {
        // The element is numbered as the script sees it, so the second entry is element 2.
        EXPECT_EQ(e.message(), "bad result from main chunk of test: array of number expected, got element 2 string");
    }
    EXPECT_EQ(eval<std::optional<int>>(state_, "nil"), std::nullopt);
    EXPECT_EQ(eval<std::optional<int>>(state_, "4"), 4);
    // The same rule in the other direction: an empty optional is pushed as nil.
    EXPECT_EQ(compile(state_, "return type(...)").call<std::string>(std::optional<int>()), "nil");
}

TEST_F(LuaValues, ValueTypesConvertBothWaysAndHaveArithmetic) {
    using engine::Color;
    using engine::Quaternion;
    using engine::Rect;
    using engine::Vector2;
    using engine::Vector3;
    EXPECT_EQ(identity_.call<Vector3>(Vector3(1, 2, 3)), Vector3(1, 2, 3));
    EXPECT_EQ(identity_.call<Rect>(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(eval<Color>(state_, "{r = 1, g = 0.5, b = 0}"), Color(1, 0.5f, 0, 1));  // alpha defaults to 1

    // C++ values arrive with the script-side metatable.
    auto lua = compile(state_, "local v, w = ... return v + w, v * 2, 2 * v, -v, v - w, v / 2, Vector3.Dot(v, w), "
                               "Vector3.Cross(v, w), v == Vector3.New(1, 2, 3)");
    // The names follow the order of the returned expressions. With v = (1, 2, 3) and w = (0, 1,
    // 0), the dot product is 1*0 + 2*1 + 3*0 = 2. The last result compares v with a newly made
    // vector, so equality goes by components and not by identity.
    auto [sum, twice, twiceLeft, negated, difference, half, dot, cross, equal] =
        lua.call<Vector3, Vector3, Vector3, Vector3, Vector3, Vector3, float, Vector3, bool>(Vector3(1, 2, 3),
                                                                                           Vector3(0, 1, 0));
    EXPECT_EQ(sum, Vector3(1, 3, 3));
    EXPECT_EQ(twice, Vector3(2, 4, 6));
    EXPECT_EQ(twiceLeft, Vector3(2, 4, 6));
    EXPECT_EQ(negated, Vector3(-1, -2, -3));
    EXPECT_EQ(difference, Vector3(1, 1, 3));
    EXPECT_EQ(half, Vector3(0.5f, 1, 1.5f));
    EXPECT_EQ(dot, 2);
    EXPECT_EQ(cross, Vector3::cross(Vector3(1, 2, 3), Vector3(0, 1, 0)));
    EXPECT_TRUE(equal);

    EXPECT_FLOAT_EQ(eval<float>(state_, "Vector3.New(3, 0, 4):Magnitude()"), 5);
    EXPECT_EQ(eval<Vector3>(state_, "Vector3.New(0, 0, 5):Normalize()"), Vector3(0, 0, 1));
    EXPECT_EQ(eval<Vector2>(state_, "Vector2.New(1, 2) + Vector2.One()"), Vector2(2, 3));
    // Scaling a color scales alpha as well, from 1 to 0.5.
    EXPECT_EQ(eval<Color>(state_, "Color.New(1, 0, 0, 1) * 0.5"), Color(0.5f, 0, 0, 0.5f));
    // The last two arguments are width and height, so xMax is 1 + 3 = 4.
    EXPECT_TRUE(eval<bool>(state_, "Rect.New(0, 0, 10, 5):Contains(Vector2.New(9, 4)) and Rect.New(1, 2, 3, 4).xMax == 4"));

    // Script quaternions agree with the engine's.
    Quaternion q = eval<Quaternion>(state_, "Quaternion.Euler(30, 90, 10)");
    Quaternion expected = Quaternion::euler({30, 90, 10});
    // Components are compared one by one, so the signs must agree too, although q and -q stand for
    // the same rotation.
    EXPECT_NEAR(q.x, expected.x, 1e-6);
    EXPECT_NEAR(q.y, expected.y, 1e-6);
    EXPECT_NEAR(q.z, expected.z, 1e-6);
    EXPECT_NEAR(q.w, expected.w, 1e-6);
    // A quarter turn about the y axis carries forward onto the x axis.
    Vector3 rotated = eval<Vector3>(state_, "Quaternion.Euler(0, 90, 0) * Vector3.Forward()");
    EXPECT_NEAR(rotated.x, 1, 1e-6);
    EXPECT_NEAR(rotated.z, 0, 1e-6);
    Vector3 angles = eval<Vector3>(state_, "Quaternion.Euler(10, 20, 30):EulerAngles()");
    // The angles go through a quaternion and back, which costs precision, hence a wider tolerance
    // than above.
    EXPECT_NEAR(angles.x, 10, 1e-3);
    EXPECT_NEAR(angles.y, 20, 1e-3);
    EXPECT_NEAR(angles.z, 30, 1e-3);

    try {
        // A missing z is refused, unlike the missing alpha of a color above, which has a default.
        eval<Vector3>(state_, "{x = 1, y = 2}");
        FAIL();
    } catch (const LuaError& e) {
        EXPECT_EQ(e.message(), "bad result from main chunk of test: Vector3 expected, got table");
    }
}

TEST_F(LuaValues, CallbacksCallScriptFunctionsAndSurviveTheirErrors) {
    engine::LogCapture capture;
    state_.doString("seen = {} function remember(n, s) seen[#seen + 1] = s .. n return n * 2 end "
                    "function broken(n) error('callback broke') end");
    // The first template argument is the return type and the others are the parameters.
    // remember(21, "x") stores "x21" and returns 42.
    auto remember = engine::makeCallback<int, int, std::string>(state_.findFunction("remember"));
    EXPECT_EQ(remember(21, "x"), 42);
    EXPECT_EQ(eval<std::string>(state_, "seen[1]"), "x21");

    auto broken = engine::makeCallback<int, int>(state_.findFunction("broken"));
    // A script error does not reach the C++ caller: it is logged, and the caller gets 0.
    EXPECT_EQ(broken(1), 0);
    // Stops the test here if nothing was logged, since the next lines read the first entry.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(capture.lines()[0].text.find("callback broke\nstack traceback:"), std::string::npos);

    // An unset function gives an empty std::function, so callers can test it before calling.
    EXPECT_FALSE(engine::makeCallback<void>(LuaFunction()));
    // Checked from the stack: nil gives an empty function, a function a working one.
    auto fromNil = eval<std::function<void(int)>>(state_, "nil");
    EXPECT_FALSE(fromNil);
    auto fromScript = eval<std::function<int(int)>>(state_, "function(n) return n + 1 end");
    EXPECT_EQ(fromScript(1), 2);
    // A std::function pushed to a script is callable there.
    std::function<int(int, int)> add = [](int a, int b) { return a + b; };
    EXPECT_EQ(compile(state_, "local f = ... return f(2, 3)").call<int>(add), 5);
    // Conversions and callbacks, the failed one included, must leave nothing on the stack.
    EXPECT_EQ(lua_gettop(state_.raw()), 0);
}
