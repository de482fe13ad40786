// The application's callbacks from scripts: log lines (from this thread and others), the log
// filter, low memory and the advertising identifier, over a real engine.
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/ApplicationCallbacks.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace engine {
namespace {

using testsupport::errorOf;
using testsupport::eval;

// Gives each test a started Lua state with the engine bindings and a script callback, record, that
// is already listening to the log.
class ApplicationCallbacksTest : public ::testing::Test {
protected:
    // The bindings are registered before start(), and only then does a script use the Engine
    // tables. record stores each line as its type number and text, such as "2 from the engine",
    // and keeps the latest traceback apart.
    ApplicationCallbacksTest() {
        BindingRegistry registry;
        addEngineBindings(registry);
        registry.registerAll(lua_);
        lua_.start();
        run(R"(
            seen = {}
            function record(message, stackTrace, logType)
                seen[#seen + 1] = logType .. " " .. message
                lastTrace = stackTrace
            end
            Engine.Application.addLogMessageReceived(record)
        )");
    }
    // The source is set through a static function and would outlast the test, so it is cleared for
    // the tests that follow.
    ~ApplicationCallbacksTest() override { ApplicationCallbacks::setAdvertisingIdentifierSource({}); }
    void run(const std::string& code) { lua_.doString(code, "=test"); }
    std::string seen() { return eval<std::string>(lua_, "table.concat(seen, '|')"); }

    // Destroyed in reverse order: the Lua state goes first, while the engine and the log capture
    // still exist.
    LogCapture log_;
    Engine engine_;
    LuaState lua_;
};

TEST_F(ApplicationCallbacksTest, MainThreadLinesArriveAtOnceWithTheScriptsTraceback) {
    // No frame is run in this test, so the line must be delivered within the call itself.
    log::warn("from the engine");
    EXPECT_EQ(eval<std::string>(lua_, "lastTrace"), "");  // no script running
    run("Engine.Logger.error('from a script')");
    // The leading numbers are the log types: 2 for the warning, 3 for the error.
    EXPECT_EQ(seen(), "2 from the engine|3 from a script");
    EXPECT_NE(eval<std::string>(lua_, "lastTrace").find("stack traceback:"), std::string::npos);
    EXPECT_EQ(eval<int>(lua_, "Engine.LogType.Error"), 3);

    // Removal takes the same function value that was added. seen then stays as it was.
    run("Engine.Application.removeLogMessageReceived(record)");
    log::info("unseen");
    EXPECT_EQ(seen(), "2 from the engine|3 from a script");
}

TEST_F(ApplicationCallbacksTest, ALineLoggedByACallbackIsNotDeliveredAgain) {
    // The first callback logs from inside a log callback. If that line were delivered too, it
    // would call itself without end. The second one fails each time, and the report of its failure
    // is a log line as well.
    run(R"(
        Engine.Application.addLogMessageReceived(function(message)
            Engine.Logger.info("echo of " .. message)
        end)
        Engine.Application.addLogMessageReceived(function() error("broken callback") end)
    )");
    log::info("one");
    // record gets only the original line. The echo and the failure report are still written to the
    // log, as the next checks show.
    EXPECT_EQ(seen(), "1 one");
    EXPECT_TRUE(log_.contains(LogLevel::Info, "echo of one"));
    EXPECT_TRUE(log_.containsSubstring("Application log callback failed: "));
    EXPECT_TRUE(log_.containsSubstring("broken callback"));
}

TEST_F(ApplicationCallbacksTest, LinesFromOtherThreadsArriveInTheNextFramesMessageStage) {
    // join() makes sure that the line has been logged before the check, so an empty seen means
    // that it is waiting and not merely late.
    std::thread([] { log::info("from a worker"); }).join();
    EXPECT_EQ(seen(), "");
    engine_.runFrame(0.02f);
    EXPECT_EQ(seen(), "1 from a worker");
    EXPECT_EQ(eval<std::string>(lua_, "lastTrace"), "");
}

TEST_F(ApplicationCallbacksTest, TheFilterDecidesWhichScriptLinesAreWritten) {
    // The filter gets the first argument as it was passed, not the joined text, which is why it
    // can test for a table. Returning false drops the line: the table at info level goes, the same
    // table as a warning stays.
    run(R"(
        Engine.Logger.setFilter(function(logType, message)
            return not (logType == Engine.LogType.Info and type(message) == "table")
        end)
        Engine.Logger.info({}, "dropped")
        Engine.Logger.info("kept")
        Engine.Logger.warn({}, "kept too")
    )");
    EXPECT_FALSE(log_.containsSubstring("dropped"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, "kept"));
    EXPECT_TRUE(log_.containsSubstring("kept too"));

    // A filter that fails does not swallow the line: it is written, along with a report of the
    // failure.
    run("Engine.Logger.setFilter(function() error('bad filter') end); Engine.Logger.info('still written')");
    EXPECT_TRUE(log_.contains(LogLevel::Info, "still written"));
    EXPECT_TRUE(log_.containsSubstring("Logger filter failed: "));
    // nil removes the filter, so an info line starting with a table, which the first filter
    // dropped, is now written. The tab separates the table's text from the next argument.
    run("Engine.Logger.setFilter(nil); Engine.Logger.info({}, 'no filter')");
    EXPECT_TRUE(log_.containsSubstring("\tno filter"));
    EXPECT_NE(errorOf(lua_, "Engine.Logger.setFilter(3)").find("a function or nil is required, got number"),
              std::string::npos);
}

TEST_F(ApplicationCallbacksTest, LowMemoryIsRaisedOnceForEachFallBelowTheThreshold) {
    run("lows = 0; Engine.Application.addLowMemory(function() lows = lows + 1 end)");
    // The notice comes as a scene message, so it takes a frame to reach the script.
    engine_.scene().postMessage(ApplicationCallbacks::kMessageObject, "lowMemory", "");  // the host's notice
    engine_.runFrame(0.02f);
    EXPECT_EQ(eval<int>(lua_, "lows"), 1);

    auto callbacks = ApplicationCallbacks::create(lua_);  // a second set, as a second binding has
    // One byte below the threshold is already low.
    const std::uint64_t low = ApplicationCallbacks::kLowMemoryBytes - 1;
    const std::uint64_t plenty = ApplicationCallbacks::kLowMemoryBytes * 4;
    run("Engine.Application.removeLowMemory(function() end)");  // not there: nothing happens
    EXPECT_EQ(eval<int>(lua_, "lows"), 1);
    // The chunk returns a function, so call<LuaFunction> runs the chunk once and hands over the
    // inner function. It adds 10 where the first callback adds 1, which tells the two apart.
    callbacks->addLowMemory(testsupport::compile(lua_, "return function() lows = lows + 10 end").call<LuaFunction>());
    // The first low value raises the event, the second does not because memory was low already,
    // plenty arms it again, and the last low raises it once more: 1 + 10 + 10 = 21.
    for (std::uint64_t available : {low, low, plenty, low}) callbacks->checkAvailableMemory(available);
    EXPECT_EQ(eval<int>(lua_, "lows"), 21);
}

TEST_F(ApplicationCallbacksTest, AdvertisingIdentifierAnswersInTheNextFrame) {
    // No source is set yet, but the request still returns true and is answered later with an error
    // text.
    run(R"(
        answers = {}
        function answer(id, tracking, error) answers[#answers + 1] = id .. "/" .. tostring(tracking) .. "/" .. error end
        assert(Engine.Application.requestAdvertisingIdentifierAsync(answer))
    )");
    ApplicationCallbacks::setAdvertisingIdentifierSource([] { return std::string("ad-1"); });
    run("Engine.Application.requestAdvertisingIdentifierAsync(answer)");
    ApplicationCallbacks::setAdvertisingIdentifierSource([]() -> std::string { throw std::runtime_error("no host"); });
    run("Engine.Application.requestAdvertisingIdentifierAsync(answer)");
    // The callbacks are not called from within the request, even when the source has its result at
    // once.
    EXPECT_EQ(eval<int>(lua_, "#answers"), 0);
    engine_.runFrame(0.02f);
    // Answers come in the order of the requests, each from the source that was set when it was
    // made, although the source changed before the frame ran. A thrown exception becomes the error
    // text, with an empty id and tracking false.
    EXPECT_EQ(eval<std::string>(lua_, "table.concat(answers, '|')"), "/false/not available|ad-1/true/|/false/no host");
    EXPECT_NE(errorOf(lua_, "Engine.Application.requestAdvertisingIdentifierAsync()").find("a function is required"),
              std::string::npos);
}

}  // namespace
}  // namespace engine
