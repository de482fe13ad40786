#include "engine/lua/BindingRegistry.h"

#include "LuaTestSupport.h"
#include "engine/base/Log.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/LuaProfiler.h"
#include "engine/lua/LuaState.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using engine::BindingRegistry;
using engine::ClassBinder;
using engine::LogLevel;
using engine::LuaState;
using testsupport::errorOf;
using testsupport::eval;

namespace {
struct Mesh {
    int vertices() const { return 8; }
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
    registry.addOnFirstUse("Engine.Render", "Mesh", [&](LuaState& s) {
        ++runs;
        ClassBinder<Mesh>(s, "Mesh", "Engine.Render").constructor<>().function("vertices", &Mesh::vertices);
    });
    registry.addOnFirstUse("Engine.Render", "Broken", [](LuaState&) { throw std::runtime_error("no such type"); });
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
