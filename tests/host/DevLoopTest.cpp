// The author's kit as an author uses it: `quillmoor dev` on a folder (live reload, restart, the
// console, the profile, script arguments), `quillmoor test` on a folder of specs, and the refusal of
// `quillmoor run` on a folder that was never packed.
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using Outcome = testsupport::CommandOutcome;

// Single quotes stop the shell from expanding anything inside, so spaces, double quotes and real
// newlines reach the program as they are. The text must hold no single quote itself: that would
// end the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Counts matches that do not overlap, since the search resumes behind the match just found: "aa"
// is found twice in "aaaa". The part must not be empty, or the position would never advance and
// the loop would not end.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// temporary folder. The author's content and the data directory lie side by side in it, which lets
// a test tell in which of the two a run has written.
class DevLoop : public ::testing::Test {
protected:
    // The path is relative to the content folder, so "lua/framework/luaMain.lua" becomes the entry
    // script of the program under test.
    void write(const std::string& relative, const std::string& text) {
        testsupport::writeFile(content_ / relative, text);
    }
    // `quillmoor dev` on the content folder (named relative to the working directory, as an author
    // types it), headless; `input` is what is typed on the terminal.
    Outcome dev(const std::string& extra, const std::string& input = "") {
        // The parentheses make one group of the cd and the program, so that the redirection or the
        // pipe added below belongs to both. Without them the shell would read "printf | cd" as the
        // pipeline, and the program would never see the typed input. The extra options go in
        // unquoted, so a caller writes their shell quoting himself.
        const std::string command = "(cd " + quoted(dir_.path().string()) + " && " + QM_PROGRAM +
                                    " dev game --headless --no-pacing --data data " + extra + ")";
        // Without input the program meets the end of its standard input at once and cannot wait on
        // the terminal of whoever runs the tests. With input, the '%s' format makes printf pass
        // percent signs and backslashes on unchanged. A pipeline's status is that of its last
        // command, here the program's group, so printf does not hide a failure.
        return testsupport::runCommand(input.empty() ? command + " < /dev/null"
                                                     : "printf '%s' " + quoted(input) + " | " + command);
    }
    // Must stay declared before the two paths below: members are initialised in the order of their
    // declaration, and both paths are built from this one.
    testsupport::TempDir dir_;
    std::filesystem::path content_ = dir_ / "game";
    std::filesystem::path data_ = dir_ / "data";
};

TEST_F(DevLoop, RunsTheFolderAsItStandsAndWritesOnlyToTheDataDirectory) {
    write("version.txt", "1.2.3.4");
    write("lua/framework/luaMain.lua", R"(
        luaMain = {}
        function luaMain:start()
            print("origin " .. CGameUtil.AbOriginPath)
            print("scripts " .. CGameUtil.LuaPath)
            print("data " .. CGameUtil.DataPath)
            print("version " .. CGameUtil.GetLocalVersion())
            print("arguments " .. #Engine.Application.arguments .. ": " .. table.concat(Engine.Application.arguments, "|"))
            Engine.Prefs.setString("seen", "yes")
        end
    )");
    // What follows the bare -- is meant for the scripts. The inner quotes are resolved by the
    // shell, so 'second word' arrives as one argument and the script counts 2, not 3.
    Outcome outcome = dev("--frames 2 --exit-on-script-error -- first 'second word'");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // The expected path is resolved the same way as the printed one, because the temporary folder
    // may be reached through a symbolic link, and then the two spellings would differ.
    const std::string folder = std::filesystem::weakly_canonical(content_).string();
    // The newline in the expected text pins the end of the path as well: the origin ends in a
    // slash, while the script path below has none.
    EXPECT_NE(outcome.output.find("origin " + folder + "/\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("scripts " + folder + "/lua\n"), std::string::npos) << outcome.output;
    // The scripts' data path is a subfolder of the directory given with --data, yet the
    // preferences file checked further down lies directly in that directory.
    EXPECT_NE(outcome.output.find("data " + std::filesystem::weakly_canonical(data_).string() + "/quillmoor/\n"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("version 1.2.3.4"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("arguments 2: first|second word"), std::string::npos) << outcome.output;
    // Nothing of the run landed in the author's folder: no manifest, no extraction, no preferences.
    size_t files = 0;
    // is_regular_file counts as 1 for a file and 0 for a folder, so the sum ignores the folders.
    // The two files are version.txt and luaMain.lua, both written by this test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
    EXPECT_TRUE(std::filesystem::exists(data_ / "quillmoor-preferences.json"));

    // A second run without the -- must give an empty table rather than nil, since the script takes
    // its length and joins it. The count is then 0 with nothing after the colon.
    Outcome none = dev("--frames 1");
    EXPECT_NE(none.output.find("arguments 0: "), std::string::npos) << none.output;
}

// The scripts play the editor: they save their own module while the program runs.
TEST_F(DevLoop, AChangedModuleIsReloadedAndABrokenOneLeavesTheOldCodeRunning) {
    // The module's first state. The script below overwrites this very file twice, once with a
    // valid text and once with a broken one.
    write("lua/game/rules.lua", "return { damage = 1 }");
    // Each update prints before it saves, so frame 2 still shows damage 1 and frame 3 is the first
    // to show 2. The local "rules" keeps the table it got at the start, which is why onReload has
    // to require the module again. The save in frame 4 is a syntax error, and frames 5 and 6 must
    // go on with damage 2.
    write("lua/framework/luaMain.lua", R"(
        local rules = require "game.rules"
        luaMain = { n = 0 }
        local function save(text)
            local file = assert(io.open(CGameUtil.LuaPath .. "/game/rules.lua", "w"))
            file:write(text)
            file:close()
        end
        function luaMain:update()
            self.n = self.n + 1
            print("frame " .. self.n .. " damage " .. rules.damage)
            if self.n == 2 then
                save("return { damage = 2 }")
                -- What an editor leaves beside the file, and another asset.
                for _, name in ipairs({ "/game/.rules.lua.swp", "/game/rules.lua~", "/../notes.txt" }) do
                    local file = assert(io.open(CGameUtil.LuaPath .. name, "w"))
                    file:write("x")
                    file:close()
                end
            end
            if self.n == 4 then save("return {\n damage = = 3 }") end
        end
        function luaMain:onReload(name)
            rules = require(name)
            print("onReload " .. name)
        end
    )");
    Outcome outcome = dev("--frames 6");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("frame 2 damage 1"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("reloaded game.rules"), std::string::npos) << outcome.output;
    // Exactly one call: the valid save leads to it, while the broken save and the files an editor
    // leaves behind must not.
    EXPECT_EQ(occurrences(outcome.output, "onReload game.rules"), 1u) << outcome.output;
    EXPECT_NE(outcome.output.find("frame 3 damage 2"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot reload lua/game/rules.lua, its old code runs on"), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("game/rules.lua:2: unexpected symbol near '='"), std::string::npos) << outcome.output;
    // Two frames after the broken save the old value is still printed, so the failed reload has
    // neither stopped the updates nor emptied the module.
    EXPECT_NE(outcome.output.find("frame 6 damage 2"), std::string::npos) << outcome.output;
    // The name "/../notes.txt" leads from the script folder up into the content folder. It is thus
    // an asset and not a module: the change is reported, but nothing is reloaded for it.
    EXPECT_NE(outcome.output.find("notes.txt changed: it is read anew at its next load"), std::string::npos)
        << outcome.output;
    // The swap file and the backup were written in the same frame as the valid save, so the
    // watcher had the chance to see them. Neither name may appear anywhere in the output.
    EXPECT_EQ(outcome.output.find(".swp"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("rules.lua~"), std::string::npos) << outcome.output;
}

// Everything the first scripts made holds a reference into their state: an object with a delayed
// callback and a proxy, a tween with a completion callback, a timer, a routine; and a message waits
// for them in the network queue. All of it is gone before the old state closes (its finalizer runs
// then), and none of it reaches the new scripts.
TEST_F(DevLoop, ARestartReleasesWhatTheScriptsMadeBeforeANewStateRunsTheEntry) {
    // The file's first line runs once per state and looks for an object that the first state makes
    // later, in start. The "made" preference keeps the second state from making the same things
    // again, so any "old ..." line would come from something left over. The global "closed" keeps
    // its proxy reachable, so its finalizer cannot run before the state itself closes.
    write("lua/framework/luaMain.lua", R"(
        print("entry runs, holder " .. (Engine.GameObject.find("Holder") and "found" or "gone"))
        luaMain = {}
        ProtocolManager = { recieve = function() print("an old message reached the new scripts") end }
        function luaMain:start()
            -- The preferences outlive the state: the new scripts make nothing.
            if Engine.Prefs.getString("made") == "yes" then return end
            Engine.Prefs.setString("made", "yes")
            local holder = Engine.GameObject.New("Holder")
            CDelayCallBack.AddDelayCallBack(holder, 0.5, "late", function() print("old delayed call") end, {})
            local proxy = holder:addComponent("Proxy")
            proxy:initProxy({ "onItem" })
            proxy:setProxy({}, "onItem", function() print("old proxy") end)
            Engine.GameObject.New("Mover").transform:tweenPosition(Vector3.New(5, 0, 0), 1):onComplete(function()
                print("old tween done") end)
            Timer.after(0.5, function() print("old timer") end)
            Routine.start(function() Routine.waitFrames(20) print("old routine") end)
            -- A message from the server, queued for the next frame's delivery: the restart comes first.
            local message = ByteBuffer.New()
            message:WriteInt(7)
            CNetworkManager.Inst:AddEvent(0, message)
            closed = newproxy(true)
            getmetatable(closed).__gc = function() print("old state closed") end
        end
    )");
    // 60 frames of 0.05 s are 3 s of game time. The 0.5 s calls are due after about 10 frames, and
    // the 1 s tween and the 20-frame routine after about 20, so a callback that outlived the
    // restart would have ample time to show itself.
    Outcome outcome = dev("--frames 60 --fixed-delta 0.05 --console --exit-on-script-error", ":restart\n");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // Once for each of the two states. The second "gone" shows that the first state's object was
    // removed before the new entry script ran.
    EXPECT_EQ(occurrences(outcome.output, "entry runs, holder gone"), 2u) << outcome.output;
    const size_t closed = outcome.output.find("old state closed");
    // Asserted rather than expected, because the position is the basis of the two order checks
    // that follow.
    ASSERT_NE(closed, std::string::npos) << outcome.output;
    // A missing "restarting" line fails here too, since find then returns npos, the largest
    // size_t, which is not below any position. The last "entry runs" is known to be the second one
    // from the count above.
    EXPECT_LT(outcome.output.find("restarting the scripts"), closed) << outcome.output;
    EXPECT_LT(closed, outcome.output.rfind("entry runs")) << outcome.output;
    for (const char* old : {"old delayed call", "old tween done", "old timer", "old routine",
                            "an old message reached the new scripts"})
        EXPECT_EQ(outcome.output.find(old), std::string::npos) << old << "\n" << outcome.output;
}

TEST_F(DevLoop, TheConsoleRunsLuaLinesBetweenFramesAndPrintsTheirResults) {
    write("lua/framework/luaMain.lua", R"(
        luaMain = { frames = 0 }
        function luaMain:update() self.frames = self.frames + 1 end
    )");
    // Each typed line is a case of its own: an expression with two values, an assignment, a global
    // read back on a later line, a look at the script's own table, a runtime error, a syntax
    // error, a known command and an unknown one. The comparison with 0 holds in whatever frame the
    // line happens to run.
    Outcome outcome = dev("--frames 5 --console",
                          "1 + 2, \"three\"\nanswer = 42\nanswer\nluaMain.frames >= 0\nerror(\"typed wrong\")\n"
                          "local x = = 1\n:help\n:unheard\n");
    // Errors in typed lines do not end the run or change its status; the lines behind them are
    // still carried out, as the answers to :help and :unheard show.
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // Several results of one line are printed on one line with a tab between them.
    EXPECT_NE(outcome.output.find("3\tthree\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("42\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("true\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("error: typed wrong"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("error: console:1: unexpected symbol near '='"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("the console's commands: :restart"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("unknown command :unheard"), std::string::npos) << outcome.output;

    // :quit ends the run through the normal quit path, long before the frames run out.
    Outcome quit = dev("--frames 100000 --console", ":quit\n");
    // With this many frames the command has to be what ends the run, and a requested quit counts
    // as success.
    EXPECT_EQ(quit.status, 0) << quit.output;
}

TEST_F(DevLoop, TheSearchPathHoldsTheScriptFolderAndTheFoldersAddedOnly) {
    // The module lies beside the content folder, so it can be found just through the working
    // directory or an added search folder.
    testsupport::writeFile(dir_ / "tools/inspect.lua", "return { name = 'inspect' }");
    // pcall turns a failed require into the word "missing", so both runs can use the same script
    // and differ in that one output line.
    write("lua/framework/luaMain.lua", R"(
        print("path " .. package.path)
        print("cpath [" .. package.cpath .. "]")
        local ok, tool = pcall(require, "inspect")
        print("tool " .. (ok and tool.name or "missing"))
    )");
    // Started from the tools folder: the working directory is no search place.
    const std::string tools = (dir_ / "tools").string();
    // Lua's stock search path contains "./?.lua", which would find inspect.lua from this working
    // directory. The content and data folders are given as full paths here, because the relative
    // names used by dev() would not resolve from the tools folder.
    Outcome narrow = testsupport::runCommand("cd " + quoted(tools) + " && " + QM_PROGRAM + " dev " +
                                             quoted(content_.string()) + " --headless --no-pacing --frames 1 --data " +
                                             quoted(data_.string()));
    EXPECT_NE(narrow.output.find("tool missing"), std::string::npos) << narrow.output;
    // An empty cpath leaves require no place to look for compiled C modules.
    EXPECT_NE(narrow.output.find("cpath []"), std::string::npos) << narrow.output;
    // Searches the whole output, the printed package.path included, so that none of the
    // system-wide Lua folders has been kept.
    EXPECT_EQ(narrow.output.find("/usr/"), std::string::npos) << narrow.output;

    Outcome added = dev("--frames 1 --lua-path " + quoted(tools));
    EXPECT_NE(added.output.find("tool inspect"), std::string::npos) << added.output;
}

TEST_F(DevLoop, AProfileHoldsTheScriptsFoldedStacks) {
    // The loop keeps Lua busy for 3 million steps in every frame, so that a profiler taking
    // samples has something to hit within the 20 frames.
    write("lua/framework/luaMain.lua", R"(
        luaMain = {}
        local function spin()
            local x = 0
            for i = 1, 3e6 do x = (x + i) % 7 end
            return x
        end
        function luaMain:update() spin() end
    )");
    const std::string profile = (dir_ / "profile.folded").string();
    Outcome outcome = dev("--frames 20 --profile " + quoted(profile));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    const std::string folded = testsupport::readFile(profile);
    // "root;...;leaf count": the script's function on a stack, with a count of samples.
    EXPECT_NE(folded.find("luaMain.lua:"), std::string::npos) << folded;
    // Stops the test on an empty profile, because std::stoi below would throw on a text without
    // digits.
    ASSERT_FALSE(folded.empty());
    // The count stands behind the last space of the line, hence rfind: names in the stack may hold
    // spaces themselves. From "main;spin 12" the substring is "12".
    const std::string first = folded.substr(0, folded.find('\n'));
    EXPECT_GT(std::stoi(first.substr(first.rfind(' ') + 1)), 0) << first;
}

// A timer's error is caught by the bridge itself, yet it is a script error like any other.
TEST_F(DevLoop, AnErrorInATimerEndsARunThatExitsOnScriptErrors) {
    // At 0.05 s per frame the 0.1 s timer is due after about 2 frames, well within the 20 allowed.
    // Without the error the run would simply use up its frames and end with status 0.
    write("lua/framework/luaMain.lua", R"(
        luaMain = {}
        function luaMain:start() Timer.after(0.1, function() error("timer broke") end) end
    )");
    Outcome outcome = dev("--frames 20 --fixed-delta 0.05 --exit-on-script-error");
    // Status 3 sets a script error apart from the 1 of a refused folder and the 2 that pack gives
    // for arguments it does not take.
    EXPECT_EQ(outcome.status, 3) << outcome.output;
    EXPECT_NE(outcome.output.find("timer broke"), std::string::npos) << outcome.output;
}

TEST(ProgramContent, RunRefusesAFolderThatWasNeverPacked) {
    testsupport::TempDir dir;
    // The entry script is present, so the missing files.txt is what the refusal rests on, not an
    // empty folder.
    testsupport::writeFile(dir / "lua/framework/luaMain.lua", "luaMain = {}");
    const std::string folder = dir.path().string();
    Outcome outcome = testsupport::runCommand(std::string(QM_PROGRAM) + " run --headless --no-pacing --frames 5 --content " +
                                              quoted(folder) + " --data " + quoted((dir / "data").string()));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find(folder + " has no files.txt"), std::string::npos) << outcome.output;
    // The message offers both ways on, packing the folder or running it with dev, and it repeats
    // the folder's path so that the command can be copied.
    EXPECT_NE(outcome.output.find("quillmoor pack " + folder + " --version a.b.c.d"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("quillmoor dev " + folder), std::string::npos) << outcome.output;
    // The data directory was named on the command line but must not have been created: the content
    // is checked before anything is written.
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "it stopped before anything else";
}

TEST(ProgramContent, HelpListsTheAuthorsCommands) {
    Outcome top = testsupport::runCommand(std::string(QM_PROGRAM) + " --help");
    for (const char* command : {"run", "dev", "test", "pack"})
        EXPECT_NE(top.output.find(command), std::string::npos) << command;
    // Looks for the option names alone, so the wording of the help can change freely while a
    // dropped or renamed option is noticed.
    Outcome dev = testsupport::runCommand(std::string(QM_PROGRAM) + " dev --help");
    EXPECT_EQ(dev.status, 0);
    for (const char* option : {"DIR", "--data", "--fixed-delta", "--exit-on-script-error", "--console", "--profile",
                               "--lua-path", "--frames"})
        EXPECT_NE(dev.output.find(option), std::string::npos) << option;
    Outcome test = testsupport::runCommand(std::string(QM_PROGRAM) + " test --help");
    EXPECT_NE(test.output.find("--junit"), std::string::npos);
    // Script arguments belong to the commands that run scripts.
    EXPECT_EQ(testsupport::runCommand(std::string(QM_PROGRAM) + " pack . --version 1.0.0.0 -- x").status, 2);
}

// Unlike DevLoop, the temporary folder is itself the folder under test, so the paths in the
// expected output start right at "tests/" or at the file's name.
class ScriptTestRun : public ::testing::Test {
protected:
    Outcome test(const std::string& extra = "") {
        return testsupport::runCommand(std::string(QM_PROGRAM) + " test " + quoted(dir_.path().string()) + " " + extra);
    }
    testsupport::TempDir dir_;
};

TEST_F(ScriptTestRun, EveryTestGetsALineAndTheRunASummaryAndAnExitStatus) {
    testsupport::writeFile(dir_ / "lua/game/calc.lua", "return { add = function(a, b) return a + b end }");
    // The log grows in step with the order of the tests. "adds" leaves setup, before, after; the
    // nested test then adds before and inner, which is exactly the list it compares. Moving a test
    // in front of it, or adding one there, changes that list.
    testsupport::writeFile(dir_ / "tests/calc_spec.lua", R"(
        local calc = require "game.calc"
        describe("calc", function()
            local log = {}
            setup(function() log[#log + 1] = "setup" end)
            before_each(function() log[#log + 1] = "before" end)
            after_each(function() log[#log + 1] = "after" end)
            it("adds", function() assert.are.equal(3, calc.add(1, 2)) end)
            describe("inside", function()
                before_each(function() log[#log + 1] = "inner" end)
                it("runs the hooks outside in", function()
                    assert.are.same({ "setup", "before", "after", "before", "inner" }, log)
                end)
            end)
            it("compares tables deeply", function() assert.are.same({ 1, { a = 2 } }, { 1, { a = 3 } }) end)
            it("knows errors", function()
                assert.has_error(function() error("boom") end, "boom")
                assert.has_no.errors(function() end)
                assert.is_not.equal(1, 2)
                assert.is_true(true)
                assert.is_nil(nil)
            end)
            it("spies", function()
                local double = spy.new(function(x) return x * 2 end)
                assert.are.equal(4, double(2))
                assert.spy(double).was.called(1)
                assert.spy(double).was.called_with(match.is_number())
                assert.are.equal(2, double.calls[1].vals[1])
                local quiet = stub(calc, "add", 10)
                assert.are.equal(10, calc.add(1, 1))
                quiet:revert()
                assert.are.equal(2, calc.add(1, 1))
                local sound = mock({ play = function() end })
                sound.play("click")
                assert.spy(sound.play).was.called_with("click")
                assert.spy(double).was.called_with(3)
            end)
            pending("some day")
            it("waits for its feature", function() pending("not yet") end)
            describe("without its fixture", function()
                before_each(function() error("no fixture") end)
                it("does not run", function() print("ran without its fixture") end)
            end)
        end)
    )");
    // The report folder does not exist yet and the test does not make it, so the program has to
    // create it along with the file.
    const std::string junit = (dir_ / "report/junit.xml").string();
    Outcome outcome = test("--junit " + quoted(junit));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("ok      tests/calc_spec.lua: calc adds\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("ok      tests/calc_spec.lua: calc inside runs the hooks outside in\n"), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("ok      tests/calc_spec.lua: calc knows errors\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("FAIL    tests/calc_spec.lua: calc compares tables deeply\n"
                                  "        tests/calc_spec.lua:15: Expected objects to be the same."),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("FAIL    tests/calc_spec.lua: calc spies\n"
                                  "        tests/calc_spec.lua:36: Function was never called with matching arguments."),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("pending tests/calc_spec.lua: calc some day\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("pending tests/calc_spec.lua: calc waits for its feature\n"), std::string::npos)
        << outcome.output;
    // A hook that fails keeps its tests from running, and fails in their place.
    EXPECT_NE(outcome.output.find("FAIL    tests/calc_spec.lua: calc without its fixture before_each\n"
                                  "        tests/calc_spec.lua:41: no fixture"),
              std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("ran without its fixture"), std::string::npos) << outcome.output;
    // Passed are "adds", the hook order and "knows errors"; failed are the table comparison, the
    // spies and the broken before_each; pending are the two marked so. The failed hook stands in
    // for its test, which is not counted a second time.
    EXPECT_NE(outcome.output.find("8 tests in 1 file: 3 passed, 3 failed, 2 pending\n"), std::string::npos)
        << outcome.output;

    const std::string xml = testsupport::readFile(junit);
    // The report must carry the same totals as the summary, with the failed hook among the
    // failures and not among the errors.
    EXPECT_NE(xml.find("<testsuite name=\"tests/calc_spec.lua\" tests=\"8\" failures=\"3\" errors=\"0\" skipped=\"2\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<testcase classname=\"tests/calc_spec.lua\" name=\"calc adds\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<failure message=\"tests/calc_spec.lua:15: Expected objects to be the same.\">"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<skipped/>"), std::string::npos) << xml;

    // Once every test passes, the status is 0.
    testsupport::writeFile(dir_ / "tests/calc_spec.lua", "describe('calc', function() it('adds', function() "
                                                        "assert.are.equal(3, require('game.calc').add(1, 2)) end) end)");
    Outcome passing = test();
    EXPECT_EQ(passing.status, 0) << passing.output;
    EXPECT_NE(passing.output.find("1 test in 1 file: 1 passed, 0 failed, 0 pending"), std::string::npos)
        << passing.output;
}

TEST_F(ScriptTestRun, FilesRunInFreshStatesWithTheSceneAndItsFrames) {
    // A test file that starts busted's runner itself, so that it can also be run by itself.
    testsupport::writeFile(dir_ / "a_spec.lua", R"(require("busted.runner")()
        describe("first file", function()
            it("leaves a global and an object behind", function()
                leftover = true
                Engine.GameObject.New("Leftover")
            end)
            it("advances frames and game time", function()
                local start = Engine.Time.frameCount
                local fired = false
                Timer.after(0.5, function() fired = true end)
                Test.frames(3)
                assert.are.equal(start + 3, Engine.Time.frameCount)
                assert.is_false(fired)
                Test.seconds(0.5)
                assert.is_true(fired)
            end)
            it("fails on a script error inside its frames", function()
                Timer.after(0, function() error("a timer broke") end)
                Test.frames(2)
            end)
        end)
    )");
    // Both checks look for what a_spec.lua left behind, a global and a scene object, so they mean
    // something as long as that file runs first.
    testsupport::writeFile(dir_ / "b_spec.lua", R"(
        describe("second file", function()
            it("starts from scratch", function()
                assert.is_nil(leftover)
                assert.is_nil(Engine.GameObject.find("Leftover"))
            end)
        end)
    )");
    // The missing comma makes the whole file a syntax error. It has no tests to report, so the
    // file itself is counted as one failed test, named "(file)".
    testsupport::writeFile(dir_ / "c_spec.lua", "describe('broken', function() it('x' end)");
    // At 0.125 s per frame, three frames make 0.375 s, short of the 0.5 s timer, and the further
    // 0.5 s carry the time past it. The step is exact in binary, so no rounding can shift the
    // frame in which the timer fires.
    Outcome outcome = test("--fixed-delta 0.125");
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("ok      a_spec.lua: first file advances frames and game time"), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("FAIL    a_spec.lua: first file fails on a script error inside its frames\n"
                                  "        a_spec.lua:19: 1 script error in the frames (logged above)"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("ok      b_spec.lua: second file starts from scratch"), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("FAIL    c_spec.lua: (file)"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("c_spec.lua:1: ')' expected near 'end'"), std::string::npos) << outcome.output;
    // Three tests in the first file, one in the second and one for the file that cannot be parsed;
    // a broken file does not keep the others from being counted.
    EXPECT_NE(outcome.output.find("5 tests in 3 files: 3 passed, 2 failed, 0 pending"), std::string::npos)
        << outcome.output;
}

// Two spec files are needed here: the message is expected exactly once, which shows that the run
// stops as a whole instead of repeating the complaint for each file.
TEST_F(ScriptTestRun, WithoutBustedAndLuassertItStopsAndNamesTheirPackages) {
    testsupport::writeFile(dir_ / "a_spec.lua", "describe('a', function() it('runs', function() end) end)");
    testsupport::writeFile(dir_ / "b_spec.lua", "describe('b', function() it('runs', function() end) end)");
    const testsupport::TempDir empty;
    // The variable is set for this one command and points the search for the test libraries at an
    // empty folder, so the outcome does not depend on what is installed on the machine.
    Outcome outcome = testsupport::runCommand("QUILLMOOR_TEST_LUA_DIRS=" + quoted(empty.path().string()) + " " +
                                              QM_PROGRAM + " test " + quoted(dir_.path().string()));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "quillmoor test: busted and luassert cannot be loaded from " +
                                              empty.path().string() +
                                              "; install the Debian packages lua-busted and lua-luassert"),
              1u)
        << outcome.output;
    EXPECT_NE(outcome.output.find("module 'busted.core' not found"), std::string::npos) << outcome.output;
    // No summary line may appear, since a count of tests would suggest that some had been run.
    EXPECT_EQ(outcome.output.find("tests in"), std::string::npos) << outcome.output;
}

TEST_F(ScriptTestRun, AFolderWithoutTestFilesIsAnError) {
    // There is a Lua file in the folder, but its name does not end in _spec.lua, so the search has
    // to go by the name and not merely by the extension.
    testsupport::writeFile(dir_ / "lua/game.lua", "return {}");
    Outcome outcome = test();
    // Finding nothing to run is a failure, so a mistyped folder cannot pass for a successful test
    // run.
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("no *_spec.lua file below " + dir_.path().string()), std::string::npos)
        << outcome.output;
}

}  // namespace
