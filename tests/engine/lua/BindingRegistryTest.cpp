#include "engine/lua/BindingRegistry.h"

#include "LuaTestSupport.h"
#include "engine/base/Log.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/LuaProfiler.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Object.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using engine::BindingRegistry;
using engine::ClassBinder;
using engine::LogLevel;
using engine::LuaState;
using testsupport::compile;
using testsupport::errorOf;
using testsupport::eval;

namespace {
struct Mesh {
    int vertices() const { return 8; }
};

class Part : public engine::Object {
public:
    explicit Part(std::string name) : Object(std::move(name)) {}
    int mass() const { return 3; }
};
class Wheel : public Part {
public:
    explicit Wheel(std::string name) : Part(std::move(name)) {}
    int radius() const { return 5; }
};
}  // namespace

TEST(BindingRegistry, RunsStepsInOrderAfterTheBridgeAndLogsTheTime) {
    std::vector<std::string> order;
    BindingRegistry registry;
    registry.add("First", [&](LuaState&) { order.push_back("First"); });
    registry.add("Second", [&](LuaState& s) {
        order.push_back(eval<bool>(s, "Bridge.Log ~= nil") ? "Second after bridge" : "Second");
    });
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"Bridge", "First", "Second"}));

    LuaState state;
    engine::LogCapture capture;
    registry.registerAll(state);
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second after bridge"}));
    bool logged = false;
    for (const auto& line : capture.lines())
        if (line.level == LogLevel::Info &&
            std::regex_match(line.text, std::regex(R"(Register lua type cost time: [0-9.e-]+)")))
            logged = true;
    EXPECT_TRUE(logged);
}

TEST(BindingRegistry, OnFirstUseTypesRegisterWhenAScriptReadsThem) {
    int runs = 0;
    BindingRegistry registry;
    registry.addOnFirstUse("Engine.Render.Mesh", {"Engine.Render.Mesh"}, [&](LuaState& s) {
        ++runs;
        ClassBinder<Mesh>(s, "Mesh", "Engine.Render").constructor<>().function("vertices", &Mesh::vertices);
    });
    registry.addOnFirstUse("Engine.Render.Broken", {"Engine.Render.Broken"},
                           [](LuaState&) { throw std::runtime_error("no such type"); });
    EXPECT_EQ(registry.names().back(), "Engine.Render.Broken");

    LuaState state;
    registry.registerAll(state);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(eval<bool>(state, "rawget(Engine.Render, 'Mesh') == nil"));
    EXPECT_EQ(eval<int>(state, "Engine.Render.Mesh.New():vertices()"), 8);
    EXPECT_EQ(eval<int>(state, "Engine.Render.Mesh.New():vertices()"), 8);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(eval<bool>(state, "Engine.Render.Other == nil"));
    EXPECT_EQ(errorOf(state, "local x = Engine.Render.Broken"),
              "Engine.Render.Broken: registration failed: no such type");
}

// A step on first use runs when the bridge needs its class, not only when a script names it: an
// object of it handed to scripts, a class bound at once that derives from it, a class another
// step has added members to.
TEST(BindingRegistry, OnFirstUseTypesRegisterWhenTheBridgeNeedsThem) {
    std::vector<std::string> ran;
    BindingRegistry registry;
    registry.add("Wheel", [](LuaState& s) {  // bound at once, deriving from a class that waits
        ClassBinder<Wheel>(s, "Wheel", "Garage").base<Part>().function("radius", &Wheel::radius);
    });
    registry.addOnFirstUse("Garage.Part", {"Garage.Part"}, [&](LuaState& s) {
        ran.push_back("Part");
        ClassBinder<Part>(s, "Part", "Garage").function("mass", &Part::mass);
    });
    registry.addOnFirstUse("Garage.Part extras", {"Garage.Part"}, [&](LuaState& s) {
        ran.push_back("Part extras");
        ClassBinder<Part>(s, "Part", "Garage").function("doubled", [](Part& p) { return 2 * p.mass(); });
    });
    registry.addOnFirstUse("Render.Mesh", {"Render.Mesh"}, [&](LuaState& s) {
        ran.push_back("Mesh");
        ClassBinder<Mesh>(s, "Mesh", "Render").function("vertices", &Mesh::vertices);
    });

    LuaState state;
    registry.registerAll(state);
    EXPECT_TRUE(ran.empty());
    auto wheel = std::make_shared<Wheel>("w");
    auto part = std::make_shared<Part>("p");
    // A wheel from C++: its base's steps run, all of them, and it passes where a part is expected.
    EXPECT_EQ(compile(state, "local w = ... return w:radius() + w:mass() + w:doubled()").call<int>(wheel.get()), 14);
    EXPECT_EQ((std::vector<std::string>{"Part", "Part extras"}), ran);
    EXPECT_EQ(compile(state, "return Garage.Part.mass(...)").call<int>(part.get()), 3);
    // A plain object from C++ binds its class too.
    EXPECT_EQ(compile(state, "return (...):vertices()").call<int>(std::make_shared<Mesh>()), 8);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(lua_gettop(state.raw()), 0);
}

// A global class waiting for its first use: its table is there from the start, and the first
// name read or written on it binds the class into that same table, so that a script keeping the
// table before (a module's upvalue) holds the class.
TEST(BindingRegistry, GlobalClassesOnFirstUseKeepTheirTable) {
    std::vector<std::string> ran;
    BindingRegistry registry;
    registry.addOnFirstUse("Garage", {"Garage"}, [&](LuaState& s) {
        ran.push_back("Garage");
        ClassBinder<Part>(s, "Garage").constant("Doors", 2).function("mass", &Part::mass);
        ClassBinder<Mesh>(s, "Mesh", "Garage").constructor<>().function("vertices", &Mesh::vertices);
    });
    registry.addOnFirstUse("Shed", {"Shed"}, [&](LuaState& s) {
        ran.push_back("Shed");
        ClassBinder<Wheel>(s, "Shed").staticProperty("size", [] { return 4; }, [](int) {});
    });
    registry.addOnFirstUse("Broken", {"Broken"}, [](LuaState&) { throw std::runtime_error("no such type"); });

    LuaState state;
    registry.registerAll(state);
    EXPECT_TRUE(ran.empty());
    state.doString("kept, keptMeta = Garage, getmetatable(Garage)");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(eval<int>(state, "kept.Doors + kept.Mesh.New():vertices()"), 10);
    EXPECT_EQ(ran, (std::vector<std::string>{"Garage"}));
    EXPECT_TRUE(eval<bool>(state, "kept == Garage and getmetatable(Garage) == keptMeta and rawget(Garage, 'Doors') == 2"));
    EXPECT_EQ(compile(state, "return Garage.mass(...)").call<int>(std::make_shared<Part>("p").get()), 3);

    // An assignment binds too, and goes through the class (a static property's setter).
    state.doString("Shed.size = 9");
    EXPECT_EQ(ran, (std::vector<std::string>{"Garage", "Shed"}));
    EXPECT_EQ(eval<int>(state, "Shed.size"), 4);
    EXPECT_EQ(errorOf(state, "local x = Broken.anything"), "Broken: registration failed: no such type");
    EXPECT_TRUE(eval<bool>(state, "Broken.anything == nil"));
    EXPECT_EQ(lua_gettop(state.raw()), 0);
}

// An object handed to scripts whose class is a global one still waiting binds it; its base,
// waiting in a module, is found without binding the other global classes first.
TEST(BindingRegistry, GlobalClassesOnFirstUseRegisterWhenTheBridgeNeedsThem) {
    std::vector<std::string> ran;
    BindingRegistry registry;
    registry.addOnFirstUse("Barn", {"Barn"}, [&](LuaState& s) {
        ran.push_back("Barn");
        ClassBinder<Mesh>(s, "Barn").function("vertices", &Mesh::vertices);
    });
    registry.addOnFirstUse("Shed", {"Shed"}, [&](LuaState& s) {
        ran.push_back("Shed");
        ClassBinder<Wheel>(s, "Shed").base<Part>().function("radius", &Wheel::radius);
    });
    registry.addOnFirstUse("Garage.Part", {"Garage.Part"}, [&](LuaState& s) {
        ran.push_back("Part");
        ClassBinder<Part>(s, "Part", "Garage").function("mass", &Part::mass);
    });
    LuaState state;
    registry.registerAll(state);
    EXPECT_TRUE(eval<bool>(state, "type(Shed.radius) == 'function'"));
    EXPECT_EQ(ran, (std::vector<std::string>{"Shed", "Part"}));
    auto wheel = std::make_shared<Wheel>("w");
    EXPECT_EQ(compile(state, "local w = ... return w:radius() + w:mass()").call<int>(wheel.get()), 8);

    // Known by its C++ type alone, a global class is searched for in order.
    LuaState other;
    registry.registerAll(other);
    ran.clear();
    EXPECT_EQ(compile(other, "return (...):radius()").call<int>(wheel.get()), 5);
    EXPECT_EQ(ran, (std::vector<std::string>{"Part", "Barn", "Shed"}));
}

// An object handed to scripts binds the step of the class named like its C++ type, and that of
// its base, without binding the steps added before them.
TEST(BindingRegistry, AnObjectHandedToScriptsBindsOnlyTheStepsOfItsClassAndItsBases) {
    std::vector<std::string> ran;
    BindingRegistry registry;
    registry.addOnFirstUse("Render.Mesh", {"Render.Mesh"}, [&](LuaState& s) {
        ran.push_back("Mesh");
        ClassBinder<Mesh>(s, "Mesh", "Render").function("vertices", &Mesh::vertices);
    });
    registry.addOnFirstUse("Barn", {"Barn"}, [&](LuaState& s) {
        ran.push_back("Barn");
        ClassBinder<Mesh>(s, "Barn");
    });
    registry.addOnFirstUse("Garage.Part", {"Garage.Part"}, [&](LuaState& s) {
        ran.push_back("Part");
        ClassBinder<Part>(s, "Part", "Garage").function("mass", &Part::mass);
    });
    registry.addOnFirstUse("Garage.Wheel", {"Garage.Wheel"}, [&](LuaState& s) {
        ran.push_back("Wheel");
        ClassBinder<Wheel>(s, "Wheel", "Garage").base<Part>().function("radius", &Wheel::radius);
    });
    LuaState state;
    registry.registerAll(state);
    auto wheel = std::make_shared<Wheel>("w");
    EXPECT_EQ(compile(state, "local w = ... return w:radius() + w:mass()").call<int>(wheel.get()), 8);
    EXPECT_EQ(ran, (std::vector<std::string>{"Wheel", "Part"}));
    EXPECT_EQ(lua_gettop(state.raw()), 0);
}

TEST(BridgeClasses, LogAndProfiler) {
    BindingRegistry registry;
    LuaState state;
    registry.registerAll(state);
    engine::LogCapture capture;
    state.doString("Bridge.Log.info('a', 1) Bridge.Log.warn('careful') Bridge.Log.error('bad', nil)");
    EXPECT_TRUE(capture.contains(LogLevel::Info, "a\t1"));
    EXPECT_TRUE(capture.contains(LogLevel::Warning, "careful"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "bad\tnil"));

    state.doString(R"(
        local P = Bridge.Profiler
        for i = 1, 3 do P.beginSample('outer') P.beginSample('inner') P.endSample() P.endSample() end
        report = P.report()
    )");
    std::string report = eval<std::string>(state, "report");
    EXPECT_TRUE(std::regex_search(report, std::regex(R"((^|\n)outer: [0-9]+\.[0-9]{3} ms, 3 calls\n)"))) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex(R"((^|\n)inner: [0-9]+\.[0-9]{3} ms, 3 calls\n)"))) << report;
    EXPECT_LT(report.find("outer"), report.find("inner"));  // longest total first
    EXPECT_EQ(errorOf(state, "Bridge.Profiler.endSample()"), "Profiler.endSample: no sample is open");
    state.doString("Bridge.Profiler.reset()");
    EXPECT_EQ(eval<std::string>(state, "Bridge.Profiler.report()"), "");
    EXPECT_EQ(state.profiler().find("outer"), nullptr);
}
