/*
 * Checks how C++ classes bound through ClassBinder behave in Lua: calls, overloads, properties,
 * inheritance, ownership, equality, error texts, the fast path and the recorded reference. The
 * Binder fixture binds four sample classes into a fresh state for each of its tests, while the
 * plain tests bind their own. Values cross the border through three helpers: eval returns the
 * value of an expression, compile turns a chunk into a function called with C++ arguments, and
 * errorOf returns the message of a failing chunk. Script globals live as long as the state, so
 * later steps in a test often build on earlier ones.
 */
#include "engine/lua/ApiReference.h"
#include "engine/lua/ClassBinder.h"

#include "LuaTestSupport.h"
#include "engine/base/ExactTextError.h"
#include "engine/lua/LuaState.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using engine::ClassBinder;
using engine::LuaState;
using testsupport::compile;
using testsupport::errorOf;
using testsupport::eval;

namespace {

// A plain class, not an engine::Object, so scripts can share ownership of it through shared_ptr.
// The two bump methods have different C++ names because the binding joins them under one script
// name.
struct Counter {
    Counter() = default;
    explicit Counter(int start) : value(start) {}
    int add(int a, int b) { return value += a + b; }
    int bump() { return ++value; }
    int bumpBy(int n) { return value += n; }
    int get() const { return value; }
    void set(int v) { value = v; }
    static int twice(int x) { return 2 * x; }
    int value = 0;
    int id = 7;
};

// Multiple inheritance: Named sits at a non-zero offset inside Widget.
struct Padding {
    virtual ~Padding() = default;
    int pad[3] = {1, 2, 3};
};
struct Named {
    virtual ~Named() = default;
    std::string label = "named";
    std::string describe() const { return "I am " + label; }
};
// The order of the bases matters: with Named first it would share the widget's address, and a
// missing pointer adjustment would go unnoticed.
struct Widget : Padding, Named {
    int size = 3;
};

class Probe : public engine::Object {
public:
    explicit Probe(std::string name) : Object(std::move(name)) {}
    // Marks the object destroyed while its memory stays valid, which lets tests tell a destroyed
    // object from a freed one.
    void destroy() { markDestroyed(); }
    void hit() { ++hits; }
    int hits = 0;
};
class Turret : public Probe {
public:
    using Probe::Probe;
    int range = 12;
};

// Backs Counter.shared. It is a global, so unlike the bound instances it is not made anew with the
// fixture.
int staticValue = 5;

}  // namespace

class Binder : public ::testing::Test {
protected:
    // Both constructors become overloads of New, told apart by argument count, as are the two
    // forms of bump. The members that throw cover the rule for error prefixes: Counter.near gets
    // one although its text starts with the letters of Counter, because the class name must stand
    // there as a whole word.
    void SetUp() override {
        ClassBinder<Counter>(state_, "Counter")
            .constructor<>()
            .constructor<int>()
            .staticFunction("twice", &Counter::twice)
            .staticFunction("fail", []() -> int { throw std::runtime_error("boom"); })
            // A message that already names the class passes unchanged.
            .staticFunction("codec", []() -> int { throw std::runtime_error("Counter WriteLength, invalid len:-1"); })
            .staticFunction("near", []() -> int { throw std::runtime_error("Counters run out"); })
            // A fixed text passes unchanged whatever member raised it.
            .staticFunction("fixed", []() -> int { throw engine::ExactTextError("Other Op, invalid:1"); })
            .property("broken", [](Counter&) -> int { throw std::runtime_error("no value"); })
            .function("add", &Counter::add)
            .function("bump", &Counter::bump)
            .function("bump", &Counter::bumpBy)
            .function("describe", [](const Counter& c, std::optional<std::string> prefix) {
                // An optional parameter may be nil or left out, so describe takes 0 to 1 arguments
                // and falls back to the word counter.
                return prefix.value_or("counter") + ":" + std::to_string(c.value);
            })
            .property("value", &Counter::get, &Counter::set)
            .property("id", &Counter::id)
            .property("raw", &Counter::value, &Counter::value)
            .staticProperty("shared", [] { return staticValue; }, [](int v) { staticValue = v; })
            .staticProperty("version", [] { return std::string("1.0"); })
            .constant("kLimit", 64);
        ClassBinder<Named>(state_, "Named", "UI.Parts").constructor<>().function("describe", &Named::describe)
            .property("label", &Named::label, &Named::label);
        // Widget is given no constructor, so it has no New even though its base has one.
        ClassBinder<Widget>(state_, "Widget", "UI.Parts").base<Named>().property("size", &Widget::size);
        // Members of Probe take the object as a pointer or by reference, and the difference shows
        // once it is destroyed: nameOf receives null and answers nil as text, while hit and hits
        // raise an error.
        ClassBinder<Probe>(state_, "Probe", "Engine")
            .function("hit", &Probe::hit)
            .property("hits", &Probe::hits)
            .property("name", [](const Probe& p) { return p.name(); })
            .staticFunction("nameOf", [](Probe* p) { return p ? p->name() : std::string("nil"); })
            .componentClass();
    }

    LuaState state_;
};

TEST_F(Binder, StaticsConstantsAndConstructors) {
    EXPECT_EQ(eval<int>(state_, "Counter.twice(21)"), 42);
    EXPECT_EQ(eval<int>(state_, "Counter.kLimit"), 64);
    EXPECT_EQ(eval<int>(state_, "Counter.New().value"), 0);
    EXPECT_EQ(eval<int>(state_, "Counter.New(9).value"), 9);
    EXPECT_EQ(eval<std::string>(state_, "Counter.version"), "1.0");
    // Reads through the getter and writes through the setter, taking staticValue from 5 to 6.
    state_.doString("Counter.shared = Counter.shared + 1");
    EXPECT_EQ(staticValue, 6);
    // Only classes given a constructor have New; a derived class does not inherit it.
    EXPECT_TRUE(eval<bool>(state_, "UI.Parts.Named.New ~= nil and UI.Parts.Widget.New == nil and Engine.Probe.New == nil"));
    // Class tables accept new script functions.
    state_.doString("function Counter.extra(c) return c.value * 10 end");
    EXPECT_EQ(eval<int>(state_, "Counter.New(2):extra()"), 20);
}

TEST_F(Binder, InstanceMembersOverloadsAndProperties) {
    state_.doString("c = Counter.New(1)");
    // The checks run on one counter and depend on their order: 1 + 2 + 3 gives 6, bump without an
    // argument gives 7, and bump(10) picks the other overload and gives 17.
    EXPECT_EQ(eval<int>(state_, "c:add(2, 3)"), 6);
    EXPECT_EQ(eval<int>(state_, "c:bump()"), 7);
    EXPECT_EQ(eval<int>(state_, "c:bump(10)"), 17);
    EXPECT_EQ(eval<std::string>(state_, "c:describe()"), "counter:17");
    EXPECT_EQ(eval<std::string>(state_, "c:describe('n')"), "n:17");
    state_.doString("c.value = 3");
    EXPECT_EQ(eval<int>(state_, "c.value"), 3);
    state_.doString("c.raw = 4");
    // raw is bound straight to the field that value reaches through get and set, so it holds the 4
    // just written, and 4 + 7 is 11.
    EXPECT_EQ(eval<int>(state_, "c.raw + c.id"), 11);
    // Reading an unknown member gives nil, but writing one is an error, as the table of error
    // texts below shows.
    EXPECT_TRUE(eval<bool>(state_, "c.unknown == nil"));
    // The instance is shared with C++.
    auto counter = eval<std::shared_ptr<Counter>>(state_, "c");
    ASSERT_TRUE(counter);
    // The shared_ptr taken out of the script points at the same instance, not a copy, so a write
    // on this side is seen by the next read in Lua.
    counter->value = 100;
    EXPECT_EQ(eval<int>(state_, "c.value"), 100);
}

TEST_F(Binder, DerivedInstancesPassWhereTheBaseIsExpected) {
    auto widget = std::make_shared<Widget>();
    widget->label = "w";
    // Returns four results, of which a call takes as many as it names types for. The last one
    // calls the base's function through its class table, with the widget as self.
    auto describe = compile(state_, "local w = ... return w:describe(), w.label, w.size, UI.Parts.Named.describe(w)");
    EXPECT_EQ(describe.call<std::string>(widget), "I am w");
    auto [text, label, size, viaBase] = describe.call<std::string, std::string, int, std::string>(widget);
    EXPECT_EQ(label, "w");
    EXPECT_EQ(size, 3);
    EXPECT_EQ(viaBase, "I am w");
    // Back in C++ the base pointer is adjusted correctly.
    Named* named = compile(state_, "return ...").call<Named*>(widget);
    // static_cast adds the offset of Named inside Widget. Had the binding returned the widget's
    // address unadjusted, the two pointers would differ.
    EXPECT_EQ(named, static_cast<Named*>(widget.get()));
    compile(state_, "local w = ... w.label = 'changed'").call(widget);
    EXPECT_EQ(widget->label, "changed");
}

namespace {
// Each level of this chain adds a member of its own with its own number, so a sum over them shows
// whether every base was reached.
struct Root {
    int depth() const { return 0; }
    int rootOnly = 1;
};
struct Middle : Root {
    int middle = 2;
};
struct Leaf : Middle {
    int leaf = 3;
};
}  // namespace

TEST(BinderBases, AreFoundWhenLookedUpWhateverTheBindOrder) {
    LuaState state;
    // The leaf first, its bases after it; a member added to the root after everything.
    ClassBinder<Leaf>(state, "Leaf").constructor<>().base<Middle>().property("leaf", &Leaf::leaf);
    // Leaf has already named Middle as its base, although Middle is bound only here. Bases must
    // therefore be resolved at lookup and not when base is called.
    ClassBinder<Middle>(state, "Middle").base<Root>().property("middle", &Middle::middle, &Middle::middle);
    ClassBinder<Root>(state, "Root").function("depth", &Root::depth);
    ClassBinder<Root>(state, "Root").property("rootOnly", &Root::rootOnly).staticFunction("kind", [] { return 9; });
    ClassBinder<Leaf>(state, "Leaf").base<Middle>();  // naming a base again is harmless
    state.doString("l = Leaf.New() l.middle = 20");
    // The sum is 0 from Root's depth, 1 from rootOnly, 20 from the middle just set and 3 from
    // leaf.
    EXPECT_EQ(eval<int>(state, "l:depth() + l.rootOnly + l.middle + l.leaf"), 24);
    EXPECT_EQ(eval<int>(state, "Leaf.kind() + Middle.kind()"), 18);  // statics through the class tables
    // Static functions are inherited through the class tables, but New is not: Leaf has its own
    // and Middle was never given one.
    EXPECT_TRUE(eval<bool>(state, "Middle.New == nil and l.nothing == nil"));
    auto leaf = eval<std::shared_ptr<Leaf>>(state, "l");
    EXPECT_EQ(leaf->middle, 20);
    EXPECT_EQ(compile(state, "return ...").call<Root*>(leaf), static_cast<Root*>(leaf.get()));
    // The message names the class that declares the property, here Root, even when it is set
    // through a Leaf.
    EXPECT_EQ(errorOf(state, "l.rootOnly = 5"), "Root.rootOnly is read-only");
    // No class declares this name, so the message falls back to the class of the instance.
    EXPECT_EQ(errorOf(state, "l.nothing = 5"), "Leaf: no member 'nothing' to set");
}

// Members reach a class's Lua tables only when scripts first use the class; every way of first
// using it must find them.
TEST(BinderBases, MembersArriveAtTheFirstUseWhateverItIs) {
    LuaState state;
    ClassBinder<Root>(state, "Root").function("depth", &Root::depth).staticFunction("kind", [] { return 9; });
    ClassBinder<Middle>(state, "Middle").base<Root>().property("middle", &Middle::middle, &Middle::middle);
    ClassBinder<Leaf>(state, "Leaf").constructor<>().base<Middle>().property("leaf", &Leaf::leaf);
    int level = 1;
    // Both lambdas hold level by reference, so scripts may use the property only while this test's
    // local variable exists.
    ClassBinder<Counter>(state, "Counter").staticProperty("level", [&] { return level; }, [&](int v) { level = v; });
    // rawget skips the metatable, so it can look for the member without itself counting as a first
    // use.
    EXPECT_TRUE(eval<bool>(state, "rawget(Root, 'kind') == nil"));  // nothing used yet

    // A script table falling back to a class table; a static set before any read.
    EXPECT_EQ(eval<int>(state, "setmetatable({}, {__index = Root}).kind()"), 9);
    // Here a write is the first use: it has to bring in the members and then reach the setter, and
    // not just store a plain field in the class table.
    state.doString("Counter.level = 4");
    EXPECT_EQ(level, 4);
    // An instance made in C++ of a class whose table and bases' tables scripts never touched.
    auto leaf = std::make_shared<Leaf>();
    // Only the instance is touched here, never the class tables by name. The result is 0 + 5 + 3.
    EXPECT_EQ(compile(state, "local l = ... l.middle = 5 return l:depth() + l.middle + l.leaf").call<int>(leaf), 8);
    // A member bound after the first use is there at once, for the class and those deriving from it.
    ClassBinder<Root>(state, "Root").function("later", [](Root&) { return 11; });
    // The userdata for leaf was already in use before later was bound, so a lookup fixed at the
    // first use would miss it.
    EXPECT_EQ(compile(state, "return (...):later()").call<int>(leaf), 11);
    EXPECT_EQ(eval<int>(state, "Root.kind()"), 9);
}

// Parameters that accept nil give a function a range of argument counts. Where ranges overlap, a
// form with exactly that many parameters wins. The two forms of pick at the end take 1 to 3 and 2
// to 4 arguments, and for two arguments neither is exact, so the second is refused when it is
// bound.
TEST(BinderParameters, TrailingParametersThatAcceptNilMayBeLeftOut) {
    LuaState state;
    using engine::LuaFunction;
    using engine::LuaTable;
    // Shows whether a reference parameter received a value; an explicit nil and a missing argument
    // both read as unset.
    auto set = [](const auto& ref) { return ref.isSet() ? "set" : "unset"; };
    ClassBinder<Counter>(state, "Counter")
        .constructor<>()
        // A three- and a two-parameter form: two arguments call the two-parameter form.
        .function("setProxy", [set](Counter&, std::string host, int, LuaTable options) { return host + ":" + set(options); })
        .function("setProxy", [](Counter&, std::string host, int) { return host + ":two"; })
        .function("watch", [set](Counter&, LuaFunction f, Counter* other, std::shared_ptr<Counter> kept) {
            return std::string(set(f)) + (other ? "+other" : "") + (kept ? "+kept" : "");
        });
    state.doString("c = Counter.New()");
    // An explicit nil counts as an argument, so setProxy('h', 1, nil) calls the three-parameter
    // form, while setProxy('h', 1) calls the one with two.
    struct Case {
        const char* expression;
        const char* result;
    } cases[] = {
        {"c:setProxy('h', 1, {})", "h:set"},
        {"c:setProxy('h', 1, nil)", "h:unset"},
        {"c:setProxy('h', 1)", "h:two"},
        {"c:watch()", "unset"},
        {"c:watch(print)", "set"},
        {"c:watch(nil, c)", "unset+other"},
        {"c:watch(print, c, c)", "set+other+kept"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval<std::string>(state, c.expression), c.result) << c.expression;
    // Only the options table may be left out, so one argument is too few for either form.
    EXPECT_EQ(errorOf(state, "c:setProxy('h')"), "Counter.setProxy: no overload takes 1 arguments");
    EXPECT_EQ(errorOf(state, "c:watch(1)"), "Counter.watch: argument 1: function expected, got number");
    // Two overloads that could both be called with the same number of arguments are refused.
    EXPECT_THROW(ClassBinder<Counter>(state, "Counter")
                     .function("pick", [](Counter&, int, LuaTable, LuaTable) {})
                     .function("pick", [](Counter&, int, int, LuaTable, LuaTable) {}),
                 std::logic_error);
}

namespace {
// Offers one property of each shape the fast path has to handle: spot through two methods, tint
// read as a field but set through a method that can throw, steps as a plain field, and on as
// read-only.
class Mover : public engine::Object {
public:
    explicit Mover(std::string name) : Object(std::move(name)) {}
    void destroy() { markDestroyed(); }
    engine::Vector3 spot() const { return spot_; }
    void setSpot(engine::Vector3 v) { spot_ = v; }
    // Rejects a red part above 1, which gives the test an exception raised by the setter itself
    // after the argument has been converted correctly.
    void setTint(engine::Color c) {
        if (c.r > 1) throw std::invalid_argument("too bright");
        tint = c;
    }
    // Counts each call, even one that changes nothing, so changes tells how many calls really
    // reached C++.
    void setOn(bool value) {
        on = value;
        ++changes;
    }
    engine::Vector3 spot_{};
    engine::Color tint{};
    int steps = 0;
    bool on = false;
    int changes = 0;
};
class Rover : public Mover {
public:
    using Mover::Mover;
};
// Keeps its value from one test to the next, so each test writes it before relying on a read.
float g_speed = 1;
}  // namespace

// The fast path through the FFI gives the same values and the same errors as the ordinary one,
// compiled or not.
TEST(BinderFastPath, GivesTheOrdinaryResultsAndErrors) {
    LuaState state;
    ClassBinder<Rover>(state, "Rover").base<Mover>();  // derived first: fast members are inherited too
    ClassBinder<Mover>(state, "Mover")
        .fastProperty("spot", &Mover::spot, &Mover::setSpot)
        .fastProperty("tint", &Mover::tint, &Mover::setTint)
        .fastProperty("steps", &Mover::steps, &Mover::steps)
        .fastProperty("on", &Mover::on)
        .function("setOn", &Mover::setOn, {"value"})
        .fastShortcut("setOn", [](Mover& m, bool value) { return m.on == value; })
        .fastStaticProperty("speed", [] { return g_speed; }, [](float v) { g_speed = v; });
    state.start();
    // The test has to hold both objects, because scripts do not keep engine objects alive.
    auto mover = std::make_shared<Mover>("m");
    auto rover = std::make_shared<Rover>("r");
    compile(state, "m, r = ...").call(mover.get(), rover.get());
    // Enough rounds for the JIT to compile the loop.
    state.doString(R"(
for i = 1, 300 do
    m.spot = Vector3.New(i, 2, 3)
    r.spot = {x = 1, y = i, z = 0}
    m.steps = i
    m.tint = Color.New(0.5, 0.25, 1, 0.5)
    Mover.speed = i / 2
    m:setOn(i % 100 == 0)
end
sum = m.spot.x + r.spot.y + m.steps + Mover.speed + (m.spot + r.spot).z
moved = m.spot:Magnitude() > 0 and m.tint.a == 0.5 and m.on == true
)", "=test");
    // After the last round, with i at 300, the terms are 300 from m.spot.x, 300 from r.spot.y, 300
    // from steps, 150 from speed and 3 + 0 from the added z values.
    EXPECT_EQ(eval<double>(state, "sum"), 300 + 300 + 300 + 150 + 3);
    EXPECT_TRUE(eval<bool>(state, "moved"));
    EXPECT_EQ(mover->steps, 300);
    EXPECT_FLOAT_EQ(rover->spot_.y, 300);
    // on starts false, so rounds 1 to 99 are answered by the shortcut. The value then changes at
    // rounds 100, 101, 200, 201 and 300, which makes five calls.
    EXPECT_EQ(mover->changes, 5);  // only the changes went past the shortcut
    state.doString("m.tint = {r = 0, g = 0, b = 1}");  // alpha left out: the ordinary path fills it in
    EXPECT_FLOAT_EQ(mover->tint.a, 1);

    // These run after the loop, when the fast functions are already in use, so they show that a
    // value the fast path cannot take still ends in the ordinary error text.
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"m.spot = 5", "Mover.spot: Vector3 expected, got number"},
        {"m.spot = {x = 1, y = 'a', z = 2}", "Mover.spot: Vector3 expected, got table"},
        {"m.steps = 1.5", "Mover.steps: int32 expected, got number 1.5"},
        {"m.on = true", "Mover.on is read-only"},
        {"m.tint = {r = 2, g = 0, b = 0, a = 1}", "Mover.tint: too bright"},
        {"m:setOn(1)", "Mover.setOn: argument 1: boolean expected, got number"},
        {"m:setOn(true, 2)", "Mover.setOn: takes 1 argument, got 2"},
        {"Mover.setOn(Counter, true)", "Mover.setOn: call with ':' (self expected, got table)"},
        {"Mover.setOn(1, true)", "Mover.setOn: call with ':' (self expected, got number)"},
    };
    // Bound only so that the global Counter is a table, as the case expecting "got table" needs.
    ClassBinder<Counter>(state, "Counter");
    for (const auto& c : cases) EXPECT_EQ(errorOf(state, c.code), c.message) << c.code;

    // The shared_ptr still holds the memory, so the errors below must come from the destroyed
    // mark. A read, a write and a method with a shortcut are each tried, since each takes its own
    // route.
    mover->destroy();
    for (const char* code : {"local v = m.spot", "m.spot = {x = 0, y = 0, z = 0}", "m:setOn(true)"})
        EXPECT_NE(errorOf(state, code).find(": the object is destroyed"), std::string::npos) << code;
    EXPECT_EQ(errorOf(state, "local v = m.spot"), "Mover.spot: the object is destroyed");
    EXPECT_EQ(lua_gettop(state.raw()), 0);
}

// Fast functions are made on a member's first use: a first use that fails gives the ordinary
// error, and the member works afterwards.
// A fast property is read the ordinary way a few times before its fast function is made, so a
// property a run reads once never pays for one; a loop gets it long before the JIT compiles.
TEST(BinderFastPath, IsMadeOnceAPropertyIsUsedRepeatedly) {
    LuaState state;
    ClassBinder<Mover>(state, "Mover").fastProperty("steps", &Mover::steps, &Mover::steps);
    state.start();
    auto mover = std::make_shared<Mover>("m");
    compile(state, "m = ...").call(mover.get());
    // Finds the getter in the class record belonging to m's metatable. debug.getinfo reports its
    // kind as C for a C function and Lua for one written in Lua, which tells which path is
    // installed.
    const char* getterKind = "debug.getinfo(require('bridge.classes').recordOf[getmetatable(m)].getters.steps, 'S').what";
    // Each round reads the property once and writes it once, so five rounds are five reads, too
    // few for the switch.
    state.doString("for i = 1, 5 do m.steps = m.steps + 1 end");
    EXPECT_EQ(eval<std::string>(state, getterKind), "C");  // still the stand-in
    // A hundred more reads are well past the switch, so the test does not depend on the exact
    // count at which it happens.
    state.doString("for i = 1, 100 do m.steps = m.steps + 1 end");
    EXPECT_EQ(eval<std::string>(state, getterKind), "Lua");  // the fast function, made in Lua
    // 5 + 100 increments, so none was lost when the getter was replaced.
    EXPECT_EQ(mover->steps, 105);
}

TEST(BinderFastPath, AFirstUseThatFailsGivesTheOrdinaryError) {
    LuaState state;
    ClassBinder<Mover>(state, "Mover")
        .fastProperty("spot", &Mover::spot, &Mover::setSpot)
        .fastStaticProperty("speed", [] { return g_speed; }, [](float v) { g_speed = v; });
    state.start();
    auto mover = std::make_shared<Mover>("m");
    auto gone = std::make_shared<Mover>("gone");
    compile(state, "m, gone = ...").call(mover.get(), gone.get());
    // Destroyed before any script reads spot, so the very first read of that property is the one
    // that fails.
    gone->destroy();
    EXPECT_EQ(errorOf(state, "local v = gone.spot"), "Mover.spot: the object is destroyed");
    EXPECT_EQ(errorOf(state, "m.spot = 5"), "Mover.spot: Vector3 expected, got number");
    EXPECT_EQ(errorOf(state, "Mover.speed = 'fast'"), "Mover.speed: number expected, got string");
    // Uses the same members after their failed first uses, which must not have left them broken; 3
    // + 4 gives 7.
    state.doString("m.spot = Vector3.New(1, 2, 3) Mover.speed = 4 s = m.spot.z + Mover.speed");
    EXPECT_EQ(eval<double>(state, "s"), 7);
    EXPECT_EQ(lua_gettop(state.raw()), 0);
}

TEST_F(Binder, EngineObjectsAreWeakAndDestroyedOnesAreDetected) {
    auto probe = std::make_shared<Probe>("Button");
    // Stores its argument in the global p, so calling it again later points p at another object.
    auto keep = compile(state_, "p = ...");
    keep.call(probe.get());
    state_.doString("p:hit() p:hit()");
    EXPECT_EQ(probe->hits, 2);
    EXPECT_EQ(eval<std::string>(state_, "tostring(p)"), "Button (Engine.Probe)");
    EXPECT_FALSE(eval<bool>(state_, "IsNull(p)"));
    // A plain object is never null to IsNull, and neither is the number 0; nil is.
    EXPECT_TRUE(eval<bool>(state_, "IsNull(nil) and not IsNull(Counter.New()) and not IsNull(0)"));

    // probe still owns the object here, so this part covers one that is destroyed but not freed.
    probe->destroy();
    EXPECT_TRUE(eval<bool>(state_, "IsNull(p)"));
    EXPECT_EQ(errorOf(state_, "p:hit()"), "Probe.hit: the object is destroyed");
    EXPECT_EQ(errorOf(state_, "local n = p.hits"), "Probe.hits: the object is destroyed");
    EXPECT_EQ(eval<std::string>(state_, "Engine.Probe.nameOf(p)"), "nil");  // a pointer reads it as null
    EXPECT_EQ(eval<std::string>(state_, "tostring(p)"), "null (Engine.Probe)");

    // Freed entirely: never dereferenced.
    auto other = std::make_shared<Probe>("Gone");
    keep.call(other.get());
    other.reset();
    EXPECT_TRUE(eval<bool>(state_, "IsNull(p)"));
    EXPECT_EQ(errorOf(state_, "p:hit()"), "Probe.hit: the object is destroyed");
    // Scripts never keep an engine object alive.
    auto held = std::make_shared<Probe>("Held");
    std::weak_ptr<Probe> watch = held;
    // Passes the shared_ptr itself, yet the script side must keep only a weak link: once held is
    // reset, watch has to expire although p still refers to the object.
    keep.call(held);
    held.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(Binder, IdentityEqualityAndText) {
    auto probe = std::make_shared<Probe>("Same");
    auto counter = std::make_shared<Counter>();
    // The same object arrives once as a raw pointer and once as a shared_ptr. Both must be the
    // very same userdata, because Lua looks up table keys by raw identity and ignores __eq.
    auto same = compile(state_, "local a, b, c, d = ... local t = {[a] = 1} return rawequal(a, b), t[b] == 1, rawequal(c, d)");
    auto [probesSame, keyWorks, countersSame] = same.call<bool, bool, bool>(probe.get(), probe, counter, counter);
    EXPECT_TRUE(probesSame);
    EXPECT_TRUE(keyWorks);
    EXPECT_TRUE(countersSame);
    // Position 0 means the text starts with the class name and an address; a plain object has no
    // name of its own to show.
    EXPECT_EQ(eval<std::string>(state_, "tostring(Counter.New())").find("Counter: 0x"), 0u);

    // An object first pushed as its base and later as a derived class bound afterwards gives two
    // userdata; component equality still compares the underlying object.
    auto turret = std::make_shared<Turret>("Tower");
    // Turret has no binding yet, so the object goes in as a Probe, and this userdata stays one
    // after Turret is bound.
    compile(state_, "asBase = ...").call(static_cast<Probe*>(turret.get()));
    ClassBinder<Turret>(state_, "Turret", "Engine").base<Probe>().property("range", &Turret::range);
    compile(state_, "asTurret = ...").call(turret.get());
    EXPECT_TRUE(eval<bool>(state_, "not rawequal(asBase, asTurret) and asBase == asTurret"));
    EXPECT_EQ(eval<int>(state_, "asTurret.range + asTurret.hits"), 12);
    EXPECT_EQ(eval<std::string>(state_, "tostring(asTurret)"), "Tower (Engine.Turret)");
    auto probe2 = std::make_shared<Probe>("Other");
    compile(state_, "other = ...").call(probe2.get());
    // Guards against an equality that holds for any two components.
    EXPECT_FALSE(eval<bool>(state_, "asBase == other"));
    // Pushed again as the base type, the derived instance is returned (no third userdata).
    EXPECT_TRUE(compile(state_, "return rawequal(..., asTurret)").call<bool>(static_cast<Probe*>(turret.get())));
}

TEST_F(Binder, AnObjectHandedOverByItsOnlyOwnerIsFoundAgain) {
    auto counter = std::make_shared<Counter>();
    // Moving the pointer leaves the script as the only owner, so the object must live on and still
    // be found when it is asked for below.
    compile(state_, "handed = ...").call(std::move(counter));
    auto back = eval<std::shared_ptr<Counter>>(state_, "handed");
    ASSERT_TRUE(back);
    EXPECT_TRUE(compile(state_, "return rawequal(..., handed)").call<bool>(back));
    back.reset();
    // With back released, dropping the global leaves no owner, so the collection destroys the
    // counter while the state is still open. Lua frees a finalized userdata only in a later cycle
    // than its finalizer, hence two collections.
    compile(state_, "handed = nil collectgarbage() collectgarbage()").call();
}

TEST_F(Binder, AReusedAddressHandedToScriptsIsOwnedByThem) {
    // A plain object the scripts only borrowed, then a new one at the same address that they are
    // given to keep: the second must be its own userdata, holding the new object alive.
    alignas(Counter) unsigned char storage[sizeof(Counter)];
    // Placement new into a fixed buffer makes the reuse of the address certain, where the heap
    // would leave it to chance.
    auto* borrowed = new (storage) Counter();
    compile(state_, "borrowed = ...").call(borrowed);
    borrowed->~Counter();
    // The buffer is on the stack, so the deleter only runs the destructor and must not free the
    // memory.
    auto kept = std::shared_ptr<Counter>(new (storage) Counter(), [](Counter* c) { c->~Counter(); });
    compile(state_, "kept = ...").call(kept);
    EXPECT_FALSE(eval<bool>(state_, "rawequal(borrowed, kept)"));
    // One owner is kept here and the other is the script's userdata. Were the old borrowed
    // userdata reused for this address, the count would stay at 1.
    EXPECT_EQ(kept.use_count(), 2);
    // The scripts have to let go before this function ends, because the buffer goes away with it
    // while state_ lives on.
    compile(state_, "borrowed = nil kept = nil collectgarbage() collectgarbage()").call();
    EXPECT_EQ(kept.use_count(), 1);
}

TEST_F(Binder, ErrorTextsNameClassMemberPositionAndTypes) {
    state_.doString("c = Counter.New() p = nil");
    // self is not counted as an argument: c:add(1) reports one, and in c.add(1, 2) the number 1
    // lands in the place of self. Members are named by the short class name, while the types of
    // values are given in full, as in Engine.Probe.
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"c:add('x', 1)", "Counter.add: argument 1: number expected, got string"},
        {"c:add(1, 1.5)", "Counter.add: argument 2: int32 expected, got number 1.5"},
        {"c:add(1, nil)", "Counter.add: argument 2: number expected, got nil"},
        {"c:add(1)", "Counter.add: takes 2 arguments, got 1"},
        {"c.add(1, 2)", "Counter.add: call with ':' (self expected, got number)"},
        {"Counter.add(UI.Parts.Named.New(), 1, 2)", "Counter.add: call with ':' (self expected, got UI.Parts.Named)"},
        {"c:add(1, 2, 3)", "Counter.add: takes 2 arguments, got 3"},
        {"c:describe(1, 2)", "Counter.describe: takes 0 to 1 arguments, got 2"},
        {"c:bump(1, 2)", "Counter.bump: no overload takes 2 arguments"},
        {"c.bump(5)", "Counter.bump: call with ':' (self expected, got number)"},
        {"Counter.New(1, 2)", "Counter.New: no overload takes 2 arguments"},
        {"Counter.twice('a')", "Counter.twice: argument 1: number expected, got string"},
        {"Counter.fail()", "Counter.fail: boom"},
        {"Counter.codec()", "Counter WriteLength, invalid len:-1"},
        {"Counter.near()", "Counter.near: Counters run out"},
        {"Counter.fixed()", "Other Op, invalid:1"},
        {"local v = c.broken", "Counter.broken: no value"},
        {"c.id = 1", "Counter.id is read-only"},
        {"Counter.version = '2'", "Counter.version is read-only"},
        {"c.nope = 1", "Counter: no member 'nope' to set"},
        {"c.value = 'v'", "Counter.value: number expected, got string"},
        {"Engine.Probe.nameOf(c)", "Probe.nameOf: argument 1: Engine.Probe expected, got Counter"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(state_, c.code), c.message) << c.code;
    // Failed calls must leave nothing behind on the Lua stack.
    EXPECT_EQ(lua_gettop(state_.raw()), 0);
}

TEST(BinderReference, ListsClassesMembersKindsParameterNamesAndTypes) {
    // Has to exist before the classes are bound, as the member details are collected while
    // binding.
    engine::RecordingReference recording;
    LuaState state;
    ClassBinder<Named>(state, "Named", "UI")
        .constructor(
            [](std::string label) {
                auto named = std::make_shared<Named>();
                named->label = std::move(label);
                return named;
            },
            {"label"})
        .function("describe", &Named::describe)
        .property("label", &Named::label, &Named::label);
    ClassBinder<Counter>(state, "Counter")
        .function("add", &Counter::add, {"a", "b"})
        .function("add", [](Counter& c, int a) { return c.value += a; }, {"a"})
        .staticFunction("rename", [](Named*, std::optional<std::string>, std::vector<float>) {}, {"who", "to", "weights"})
        .property("id", &Counter::id)
        .constant("kLimit", 64);
    // Puts everything recorded into one text, so a single comparison fixes the classes, the
    // members, their order and their types. Counter comes first although it was bound second, so
    // the list does not follow the order of binding.
    std::string text;
    for (const auto* cls : engine::detail::boundClasses(state.classes())) {
        text += cls->qualifiedName + "\n";
        for (const auto& m : cls->reference) {
            text += std::string(" ") + engine::detail::memberKindName(m.kind) + " " + m.name;
            for (const auto& overload : m.overloads) {
                text += " (";
                // A question mark in the type text marks a parameter that accepts nil, such as a
                // pointer or an optional, and a vector of floats reads as number[].
                for (const auto& p : overload) text += p.name + ":" + scriptTypeText(state.classes(), p.type) + " ";
                text += ")";
            }
            // Only properties and constants have no overloads. A function without parameters still
            // has one, an empty list, which is why describe prints a pair of brackets and no type.
            if (m.overloads.empty()) text += " " + scriptTypeText(state.classes(), m.type) + (m.readOnly ? " r" : " rw");
            text += "\n";
        }
    }
    EXPECT_EQ(text,
              "Counter\n"
              " function add (a:integer b:integer ) (a:integer )\n"
              " static function rename (who:UI.Named? to:string? weights:number[] )\n"
              " property id integer r\n"
              " constant kLimit integer r\n"
              "UI.Named\n"
              " constructor New (label:string )\n"
              " function describe ()\n"
              " property label string rw\n");
    // More names than parameters is a mistake in the binding itself, so it throws while binding
    // and not at the first call.
    EXPECT_THROW(ClassBinder<Counter>(state, "Counter").function("bump", &Counter::bump, {"extra"}), std::logic_error);
}

TEST_F(Binder, BindingMistakesAreRefusedAtRegistration) {
    // The fixture has already bound an add with two parameters, so a call with two arguments could
    // not tell the forms apart.
    EXPECT_THROW(ClassBinder<Counter>(state_, "Counter").function("add", [](Counter&, int a, int b) { return a * b; }),
                 std::logic_error);  // a second overload taking the same count
    // bump is already an instance function of this class, and one name cannot serve both kinds.
    EXPECT_THROW(ClassBinder<Counter>(state_, "Counter").staticFunction("bump", [] {}), std::logic_error);
    // A fast path needs the member it goes in front of.
    EXPECT_THROW(ClassBinder<Counter>(state_, "Counter").fastShortcut("nothing", [](Counter&, int) { return true; }),
                 std::logic_error);
    // Pushing a type that has no binding is an error, not a crash.
    struct Stranger {};
    // Stranger is never bound, and the push fails with a C++ exception before the script runs; the
    // check after it makes sure the stack is left empty even then.
    EXPECT_THROW(compile(state_, "return ...").call(std::make_shared<Stranger>()), std::logic_error);
    EXPECT_EQ(lua_gettop(state_.raw()), 0);
}
