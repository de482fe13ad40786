/*
 * Finds the *_spec.lua files below a folder and runs them one after another, each with an engine,
 * a script state and a data folder of its own, then prints a summary and turns the outcome into an
 * exit status. For each file the embedded Lua runner is given the test's path and the folders of
 * the test libraries, and hands back either a table of results or nil and a reason; a reason ends
 * the loop over the files. Tests move the scene through the global table Test, whose functions
 * share one FrameDriver with the script error listener. That driver is a local of the file's run,
 * so the state has to close before the run returns.
 */
#include "host/ScriptTestRunner.h"

#include "app/ShellAssembly.h"
#include "app/StoragePaths.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Application.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Preferences.h"
#include "engine/java/DesktopHost.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/ScriptErrors.h"
#include "engine/scene/Engine.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/text/Font.h"
#include "host/FolderPaths.h"
#include "host/RunOptions.h"
#include "host/ScreenDisplay.h"
#include "host/ScriptRestart.h"
#include "scripthost/CLuaManager.h"

#include <lua.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#ifndef QM_VERSION
#error "QM_VERSION must give the program's version text"
#endif
#ifndef QM_LUA_MULTIARCH
#error "QM_LUA_MULTIARCH must give the multiarch folder of the system's C modules (\"x86_64-linux-gnu/\") or be empty"
#endif

namespace quillmoor {

// The runner's Lua source (ScriptTestRunnerScript.lua, embedded by the build).
extern const char* const kScriptTestRunnerScript;

namespace {

// The Lua closures and the error listener reach this object by address, so it must stay where it
// is until the state is closed and the listener removed. It is filled by position: the engine,
// then the delta.
struct FrameDriver {
    engine::Engine* engine;
    float delta;
    bool running = false;
    int scriptErrors = 0;  // noticed while frames ran
};

// Test.frames(n): n whole frames of the scene, each advancing game time by the fixed delta. The
// hooks that run in them log their script errors and carry on, so the test would never see
// them: an error there is raised here, at the test's line, once the frames are done.
int runFrames(lua_State* L, FrameDriver& driver, lua_Integer frames) {
    // luaL_error does not come back. Both checks stand before any change to the driver, so a
    // refused call leaves it as it was.
    if (frames < 0) return luaL_error(L, "Test.frames: a frame count cannot be negative");
    // A hook that runs inside a frame can reach Test too; the flag is still set then, and the call
    // is refused instead of nesting one runFrame in another.
    if (driver.running) return luaL_error(L, "Test.frames: the frames cannot be advanced from inside a frame");
    // The counter grows over the whole file, so this call's share is a difference: 2 before and 5
    // after means 3 errors here.
    const int errorsBefore = driver.scriptErrors;
    // Also opens the listener's counting, so it is set before the first frame and cleared on the
    // way out.
    driver.running = true;
    try {
        for (lua_Integer i = 0; i < frames; ++i) driver.engine->runFrame(driver.delta);
    } catch (const std::exception& e) {
        // Cleared before raising, since control does not return here; left set, it would have
        // later calls in this file refused as nested.
        driver.running = false;
        return luaL_error(L, "Test.frames: %s", e.what());
    }
    driver.running = false;
    if (const int errors = driver.scriptErrors - errorsBefore; errors > 0) {
        luaL_where(L, 1);  // the line of the test that called
        lua_pushfstring(L, "%d script error%s in the frames (logged above)", errors, errors == 1 ? "" : "s");
        // Joins the position and the text into the one string that lua_error raises, such as
        // "a_spec.lua:12: 2 script errors in the frames (logged above)".
        lua_concat(L, 2);
        return lua_error(L);
    }
    return 0;
}

// The driver comes from the closure's first upvalue, which installTestModule put there. An
// argument that is not a number raises a Lua error before a frame runs.
int testFrames(lua_State* L) {
    auto& driver = *static_cast<FrameDriver*>(lua_touserdata(L, lua_upvalueindex(1)));
    return runFrames(L, driver, luaL_checkinteger(L, 1));
}

// Test.seconds(s): as many frames as it takes for game time to advance by s seconds.
int testSeconds(lua_State* L) {
    auto& driver = *static_cast<FrameDriver*>(lua_touserdata(L, lua_upvalueindex(1)));
    const double seconds = luaL_checknumber(L, 1);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused together with negative times.
    if (!(seconds >= 0)) return luaL_error(L, "Test.seconds: the time cannot be negative");
    // Rounds up to whole frames: with a delta of 0.25, 0.6 seconds is 2.4 frames and runs 3, while
    // 0.5 runs exactly 2. The small subtraction keeps a rounding excess of less than a millionth
    // of a frame from adding one more.
    return runFrames(L, driver, static_cast<lua_Integer>(std::ceil(seconds / driver.delta - 1e-6)));
}

// Must run before the runner script is called, so that the test files find Test. The light
// userdata is a bare address that Lua neither owns nor collects; the stack ends as high as it
// began.
void installTestModule(lua_State* L, FrameDriver& driver) {
    lua_createtable(L, 0, 3);
    lua_pushlightuserdata(L, &driver);
    lua_pushcclosure(L, testFrames, 1);
    lua_setfield(L, -2, "frames");
    lua_pushlightuserdata(L, &driver);
    lua_pushcclosure(L, testSeconds, 1);
    lua_setfield(L, -2, "seconds");
    // The float is widened to Lua's double, so a delta of 0.1 reads as about 0.1000000015 in a
    // test.
    lua_pushnumber(L, driver.delta);
    lua_setfield(L, -2, "fixedDelta");
    lua_setglobal(L, "Test");
}

// Reads a field of the table on top of the stack and leaves the stack as it was. A missing field
// gives an empty string. The text is copied with its length, so embedded zero bytes survive, and
// before the pop, after which Lua may collect it.
std::string stringField(lua_State* L, const char* name) {
    lua_getfield(L, -1, name);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string value = text ? std::string(text, length) : std::string();
    lua_pop(L, 1);
    return value;
}

// Stands in for the tests of a file whose run threw. It is printed at once and returned as a
// failed result, so it counts in the summary, in the XML and in the exit status.
ScriptTestResult fileFailure(const std::string& shown, std::string message) {
    std::printf("FAIL    %s: (file)\n        %s\n", shown.c_str(), message.c_str());
    std::fflush(stdout);
    ScriptTestResult result;
    result.file = shown;
    result.name = "(file)";
    result.status = ScriptTestResult::Status::Failed;
    result.message = std::move(message);
    return result;
}

// The folders that busted, luassert and their helpers are loaded from: where Debian's Lua 5.1
// packages put their scripts and their C modules, unless QUILLMOOR_TEST_LUA_DIRS names others
// (separated by ':').
std::vector<std::string> systemLuaFolders() {
    // A variable that is set but empty still replaces the defaults and yields no folder at all.
    if (const char* dirs = std::getenv("QUILLMOOR_TEST_LUA_DIRS")) {
        std::vector<std::string> folders;
        const std::string list = dirs;
        // Empty parts are skipped: "/a::/b" gives "/a" and "/b". When no ':' is left, find returns
        // npos, the largest size_t, and min turns that into the end of the list.
        for (size_t from = 0; from <= list.size();) {
            const size_t end = std::min(list.find(':', from), list.size());
            if (end > from) folders.push_back(list.substr(from, end - from));
            from = end + 1;
        }
        return folders;
    }
    // Adjacent literals join at compile time: "x86_64-linux-gnu/" gives
    // /usr/lib/x86_64-linux-gnu/lua/5.1, and an empty macro gives /usr/lib/lua/5.1.
    return {"/usr/share/lua/5.1", "/usr/lib/" QM_LUA_MULTIARCH "lua/5.1"};
}

// A failed test or a thrown error lands in the results and the next file still runs; a filled
// reason makes runTests give up on the remaining files.
struct FileRun {
    std::vector<ScriptTestResult> results;
    std::string runnerUnavailable;  // why busted could not be loaded; empty when it was
};

// One test file in a shell of its own: the engine, a fresh state, the runner; then everything the
// file made is torn down as a restart tears it down.
FileRun runTestFile(const std::string& path, const std::string& shown, const TestOptions& options,
                    const std::vector<std::string>& luaFolders, engine::HostBridge& host) {
    FileRun run;
    // Declared first so that it is destroyed last, after the display, the tweens and the audio
    // that were built on it.
    engine::Engine engine;
    engine.time().setFixedFrameDelta(options.fixedDelta);
    ScreenDisplay display(engine, true, std::string());
    engine::tween::TweenManager tweens(engine);
    engine::AudioSystem audio(engine, engine::AudioSystem::Output::Null);
    // The host serves every file while this scene lasts for one only, hence the reset to null
    // before returning.
    host.setMessageTarget(&engine.scene());
    // Takes note of the scene's roots as it is built, so it has to come before the script host
    // opens: a root that appears later counts as the scripts' and is destroyed in the teardown.
    ScriptRestart teardown(engine, tweens);
    FrameDriver driver{&engine, options.fixedDelta};
    // Only those of the frames count: an error in the test's own code reaches it directly (and
    // one it catches itself is its own business).
    engine::ScriptErrors::setListener([&driver] {
        if (driver.running) ++driver.scriptErrors;
    });
    try {
        openScriptHost();
        lua_State* L = CLuaManager::Inst().GetLuaState()->raw();
        const int top = lua_gettop(L);
        installTestModule(L, driver);
        // On failure the message lies on top of the stack. The "=" makes Lua show the chunk name
        // as it stands in error positions.
        if (luaL_loadbuffer(L, kScriptTestRunnerScript, std::strlen(kScriptTestRunnerScript), "=script test runner") != 0)
            throw std::logic_error(std::string("the script test runner does not compile: ") + lua_tostring(L, -1));
        // The arguments go above the compiled chunk in the order the runner takes them: full path,
        // shown name, array of library folders.
        lua_pushstring(L, path.c_str());
        lua_pushstring(L, shown.c_str());
        lua_createtable(L, static_cast<int>(luaFolders.size()), 0);
        for (size_t i = 0; i < luaFolders.size(); ++i) {
            lua_pushstring(L, luaFolders[i].c_str());
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        engine::LuaState::protectedCall(L, 3, 2);
        // Of the two results, the lower is the table of tests or nil, and the upper is the reason
        // when it is nil.
        if (lua_isnil(L, -2)) {
            const char* why = lua_tostring(L, -1);
            // A missing reason still becomes some text, because runTests takes an empty string to
            // mean that the libraries were loaded.
            run.runnerUnavailable = why ? why : "(no message)";
        } else {
            const int count = static_cast<int>(lua_objlen(L, -2));
            for (int i = 1; i <= count; ++i) {
                // The entry has to be on top for stringField. Each round leaves the stack as it
                // found it, which keeps the results table at -2 here.
                lua_rawgeti(L, -2, i);
                ScriptTestResult result;
                result.file = shown;
                result.name = stringField(L, "name");
                const std::string status = stringField(L, "status");
                // A status other than the two known words, or none at all, counts as failed, so an
                // unexpected answer cannot pass for success.
                result.status = status == "passed"    ? ScriptTestResult::Status::Passed
                                : status == "pending" ? ScriptTestResult::Status::Pending
                                                      : ScriptTestResult::Status::Failed;
                result.message = stringField(L, "message");
                result.trace = stringField(L, "trace");
                lua_getfield(L, -1, "seconds");
                result.seconds = lua_tonumber(L, -1);
                // Removes the seconds and the entry itself.
                lua_pop(L, 2);
                run.results.push_back(std::move(result));
            }
        }
        lua_settop(L, top);
    } catch (const std::exception& e) {
        run.results.push_back(fileFailure(shown, e.what()));
    }
    // Also reached after an exception, possibly one thrown before a state was open. It runs while
    // the engine, tweens and driver still exist, because the hooks it sets off may use them.
    if (CLuaManager::Inst().GetLuaState()) teardown.tearDown();
    engine::ScriptErrors::setListener(nullptr);
    host.setMessageTarget(nullptr);
    return run;
}

// Works for element text and for attributes in double quotes, so apostrophes stay as they are: a<b
// & "c" becomes a&lt;b &amp; &quot;c&quot;. It goes byte by byte; the unsigned comparison keeps
// the bytes of UTF-8 characters, negative in a signed char, from being taken for control
// characters.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control characters other than tab and line ends are not allowed in XML 1.0.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') out += '?';
                else out += c;
        }
    }
    return out;
}

}  // namespace

// Two passes: the counts and times stand in the opening tags, before the cases, so they are summed
// first. The suites point into `results`, which must stay unchanged meanwhile.
std::string junitReport(const std::vector<ScriptTestResult>& results) {
    struct Suite {
        std::vector<const ScriptTestResult*> cases;
        int failures = 0, skipped = 0;
        double seconds = 0;
    };
    // The map sorts by file name; this list keeps the order in which the files first appeared.
    std::vector<std::string> order;
    std::map<std::string, Suite> suites;
    int failures = 0, skipped = 0;
    double seconds = 0;
    for (const auto& result : results) {
        // Has to come before the lookup below, which creates the suite and would make every file
        // look known.
        if (!suites.count(result.file)) order.push_back(result.file);
        Suite& suite = suites[result.file];
        suite.cases.push_back(&result);
        suite.seconds += result.seconds;
        seconds += result.seconds;
        if (result.status == ScriptTestResult::Status::Failed) {
            ++suite.failures;
            ++failures;
        } else if (result.status == ScriptTestResult::Status::Pending) {
            ++suite.skipped;
            ++skipped;
        }
    }
    std::string xml = fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<testsuites tests=\"{}\" failures=\"{}\" errors=\"0\" skipped=\"{}\" time=\"{:.3f}\">\n",
                                  results.size(), failures, skipped, seconds);
    for (const auto& file : order) {
        const Suite& suite = suites[file];
        xml += fmt::format("  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" errors=\"0\" skipped=\"{}\" time=\"{:.3f}\">\n",
                           xmlEscaped(file), suite.cases.size(), suite.failures, suite.skipped, suite.seconds);
        for (const ScriptTestResult* result : suite.cases) {
            xml += fmt::format("    <testcase classname=\"{}\" name=\"{}\" time=\"{:.3f}\"", xmlEscaped(file),
                               xmlEscaped(result->name), result->seconds);
            if (result->status == ScriptTestResult::Status::Passed) {
                xml += "/>\n";
            } else if (result->status == ScriptTestResult::Status::Pending) {
                xml += ">\n      <skipped/>\n    </testcase>\n";
            } else {
                // The attribute gets the first line only, the element the full message and trace.
                // Without a line end, find gives npos and substr takes the whole message.
                const std::string firstLine = result->message.substr(0, result->message.find('\n'));
                xml += fmt::format(">\n      <failure message=\"{}\">{}{}</failure>\n    </testcase>\n", xmlEscaped(firstLine),
                                   xmlEscaped(result->message), xmlEscaped(result->trace));
            }
        }
        xml += "  </testsuite>\n";
    }
    return xml + "</testsuites>\n";
}

// Returns 0 when no test failed, and pending ones do not count as failures. It returns 1 for a
// failed test, and also when there is no test file, no data directory, no test library or no way
// to write the XML.
int runTests(const TestOptions& options) {
    const std::string dir = folderPath(options.dir);
    std::vector<std::string> testFiles;
    // The suffix is 9 characters long, so "a_spec.lua" with 10 matches and a file named just
    // "_spec.lua" does not.
    for (const auto& file : engine::files::listFilesRecursive(dir))
        if (file.size() > 9 && file.compare(file.size() - 9, 9, "_spec.lua") == 0) testFiles.push_back(file);
    if (testFiles.empty()) {
        std::fprintf(stderr, "quillmoor test: no *_spec.lua file below %s\n", dir.c_str());
        return 1;
    }

    std::string dataDir = options.dataDir.empty() ? std::string() : folderPath(options.dataDir);
    // Remembered now, because dataDir is filled in either way and only a folder made here may be
    // removed at the end.
    const bool temporaryData = dataDir.empty();
    if (temporaryData) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so afterwards the pattern holds the name of the new
        // directory.
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "quillmoor test: cannot make a temporary data directory %s\n", pattern.c_str());
            return 1;
        }
        dataDir = pattern;
    }

    auto& app = engine::Application::instance();
    app.setVersion(QM_VERSION);
    app.setIdentifier("com.quillmoor.game");
    app.setPlatform(engine::Platform::Desktop);
    app.setDataPath(programFolder());
    app.setStreamingAssetsPath(dir);
    StoragePaths::setContentFolder(dir);
    std::vector<std::string> luaPaths;
    for (const auto& folder : options.luaPaths) luaPaths.push_back(folderPath(folder));
    CLuaManager::Inst().AddSearchFolders(std::move(luaPaths));
    engine::DesktopHost host;
    engine::HostBridge::install(&host);

    const std::vector<std::string> luaFolders = systemLuaFolders();
    std::vector<ScriptTestResult> results;
    std::string runnerUnavailable;
    // Stops at the first file that could not load the libraries: the others would look in the same
    // folders.
    for (size_t i = 0; i < testFiles.size() && runnerUnavailable.empty(); ++i) {
        // Each file writes into a data directory of its own: one file's preferences or
        // downloads never reach the next.
        const std::string fileData = dataDir + "/" + std::to_string(i + 1);
        engine::files::createDirectories(fileData);
        app.setPersistentDataPath(fileData);
        engine::Font::setContentFolders({StoragePaths::ContentPath(), StoragePaths::DataPath()});
        engine::Preferences preferences(fileData + "/quillmoor-preferences.json");
        app.setPreferences(&preferences);
        FileRun run = runTestFile(dir + "/" + testFiles[i], testFiles[i], options, luaFolders, host);
        // The preferences object ends with this round, so the application lets go of it first.
        app.setPreferences(nullptr);
        runnerUnavailable = std::move(run.runnerUnavailable);
        results.insert(results.end(), std::make_move_iterator(run.results.begin()),
                       std::make_move_iterator(run.results.end()));
    }
    engine::HostBridge::install(nullptr);
    // Done before the check below, so the temporary folder goes on both ways out. A directory
    // named by the caller is kept.
    if (temporaryData) engine::files::removeAll(dataDir);
    if (!runnerUnavailable.empty()) {
        std::string folders;
        for (const auto& folder : luaFolders) folders += (folders.empty() ? "" : ", ") + folder;
        std::fprintf(stderr,
                     "quillmoor test: busted and luassert cannot be loaded from %s; install the Debian packages "
                     "lua-busted and lua-luassert (apt-get install lua-busted lua-luassert)\n%s\n",
                     folders.empty() ? "(no folder)" : folders.c_str(), runnerUnavailable.c_str());
        return 1;
    }

    int passed = 0, failed = 0, pending = 0;
    for (const auto& result : results) {
        if (result.status == ScriptTestResult::Status::Passed) ++passed;
        else if (result.status == ScriptTestResult::Status::Failed) ++failed;
        else ++pending;
    }
    std::printf("%zu test%s in %zu file%s: %d passed, %d failed, %d pending\n", results.size(),
                results.size() == 1 ? "" : "s", testFiles.size(), testFiles.size() == 1 ? "" : "s", passed, failed, pending);
    std::fflush(stdout);
    // Comes after the printed summary, so a report that cannot be written does not hide the
    // results, though it turns the exit status to 1.
    if (!options.junitFile.empty()) {
        try {
            engine::files::writeAtomic(options.junitFile, junitReport(results));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quillmoor test: cannot write %s: %s\n", options.junitFile.c_str(), e.what());
            return 1;
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace quillmoor
