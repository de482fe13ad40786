// The program as a user runs it: options, exit status, the demo, a broken content folder.
#include "engine/assets/BundleArchive.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>
#include <string>
#include <thread>

namespace {

using Outcome = testsupport::CommandOutcome;

// Single quotes make the shell hand over the text as one word, with spaces, "$" and backslashes
// untouched. The text itself must hold no single quote, which would close the quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the built program, whose path the build passes in as QM_PROGRAM. The arguments are shell
// text rather than a list, so a caller quotes whatever must stay one word. Tests that need an
// environment variable in front of the program call runCommand themselves.
Outcome runProgram(const std::string& arguments) {
    return testsupport::runCommand(std::string(QM_PROGRAM) + " " + arguments);
}

// Counts matches that do not overlap, since each search resumes behind the last match: "aa" is
// found twice in "aaaa". The part must not be empty, or the search would stop moving forward and
// never end. A longer number matches too: "quit after 4" is also found in "quit after 40".
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Help is a successful run, so both levels of it exit with 0, unlike a missing command, which is a
// usage error.
TEST(QuillmoorProgram, HelpListsTheOptions) {
    Outcome top = runProgram("--help");
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.output.find("run"), std::string::npos);
    Outcome run = runProgram("run --help");
    EXPECT_EQ(run.status, 0);
    // "--screen WxH" is looked for with its value, because a bare "--screen" would already be
    // found inside "--screenshot".
    for (const char* option : {"--data", "--content", "--update-url", "--headless", "--frames", "--no-pacing",
                               "--fixed-delta", "--exit-on-script-error", "--screenshot", "--screen WxH"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

// Status 2 is kept for a command line the program cannot accept. A run that fails gives 1 and a
// script error under --exit-on-script-error gives 3, so a caller can tell them apart.
TEST(QuillmoorProgram, BadOptionsExitWithStatus2) {
    // The list covers no command, an unknown command, an unknown option, and values that are not
    // numbers, are out of range or have the wrong shape. Zero is refused for the fixed delta and
    // for a screen side, and a side of 8193 is too large.
    for (const char* arguments : {"", "fly", "run --frames many", "run --frames -3", "run --no-such-option",
                                  "run --fixed-delta 0", "run --fixed-delta -1", "run --fixed-delta soon",
                                  "run --screen 800", "run --screen 0x600", "run --screen 800x-6",
                                  "run --screen 8193x10", "run --screen 12x34x56", "run --screen x600"}) {
        // The empty case runs the program with no arguments at all, as the shell drops the
        // trailing space.
        Outcome outcome = runProgram(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments << "\n" << outcome.output;
    }
}

// The reference and the annotations an author gets are the committed ones (which a test keeps
// equal to the bindings).
TEST(QuillmoorProgram, ApiWritesTheReferenceAndTheEditorAnnotations) {
    testsupport::TempDir dir;
    // Each pair holds the format's name for --format and the committed file's name under docs/api.
    // The same file name serves for the output, so a new format needs only one more pair.
    for (const auto& [format, committed] : {std::pair{"luals", "quillmoor.lua"}, std::pair{"markdown", "reference.md"}}) {
        const auto out = dir / committed;
        Outcome outcome = runProgram(std::string("api --format ") + format + " -o " + quoted(out.string()));
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        // The comparison is made inside EXPECT_TRUE so that a mismatch prints just the file's
        // name, where EXPECT_EQ would print both texts.
        EXPECT_TRUE(testsupport::readFile(out) ==
                    testsupport::readFile(std::filesystem::path(QM_SOURCE_DIR) / "docs/api" / committed))
            << committed;
    }
    // Without --format and -o the Markdown reference goes to standard output. Searching backwards
    // from position 0 can match only at the very start, so nothing may be printed ahead of the
    // title.
    Outcome toStdout = runProgram("api");
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.output.rfind("# Script API reference", 0), 0u);
    EXPECT_EQ(runProgram("api --format html").status, 2);
}

// A folder of assets becomes a bundle the loader reads (a large blank one too), with the leftovers
// that packing skips left out, and the same folder gives the same bytes whenever and wherever it is bundled.
TEST(QuillmoorProgram, BundleWritesAFolderAsABundleTheLoaderReads) {
    testsupport::TempDir dir;
    // The expected contents of the bundle, name by name. The sound holds a zero byte, so its
    // length of 5 is given; without it the string would end after "Og". Blank.raw is 2 << 20 =
    // 2097152 zero bytes.
    const std::map<std::string, std::string> assets = {
        {"Screen.template", "{\"name\": \"Screen\"}"}, {"sounds/click.ogg", std::string("Og\0gS", 5)},
        {"sounds/deep/far.txt", "far"},
        // Deflated beyond the loader's compression ratio, so stored as it is.
        {"Blank.raw", std::string(std::size_t(2) << 20, '\0')}};
    for (const auto& [name, bytes] : assets) testsupport::writeFile(dir / "assets" / name, bytes);
    for (const char* leftover : {".git/HEAD", "Screen.template.swp", "Screen.template~", ".DS_Store", "notes/todo.md",
                                 "draft.psd"})
        testsupport::writeFile(dir / "assets" / leftover, "left over");
    // The pattern file has a comment line and one pattern. It must not end up in the bundle
    // either, as the map compared below has no entry for it.
    testsupport::writeFile(dir / "assets/.packignore", "# the artist's working files\n*.psd\n");

    const std::string out = (dir / "out/assets.bundle").string();
    Outcome first = runProgram("bundle " + quoted((dir / "assets").string()) + " " + quoted(out) + " --exclude notes/");
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string bytes = testsupport::readFile(out);
    std::string error;
    // Opened with the loader's default limits, so a bundle that the program writes but the loader
    // would turn down fails here.
    auto bundle = engine::BundleArchive::open(bytes, engine::BundleLimits{}, error);
    ASSERT_TRUE(bundle) << error;
    std::map<std::string, std::string> held;
    // An entry that cannot be read gets the text "unreadable", so it shows up as a difference in
    // the map comparison instead of being passed over.
    for (const auto& entry : bundle->entries()) held[entry.name] = bundle->read(entry, error).value_or("unreadable");
    // Comparing whole maps catches a missing asset, a changed byte and a leftover that slipped in,
    // all at once.
    EXPECT_EQ(held, assets);

    // The second bundle is made under another time zone and another output name. A local time or
    // the output path written into the bundle would make the bytes differ.
    Outcome again = testsupport::runCommand("TZ=Pacific/Kiritimati " + std::string(QM_PROGRAM) + " bundle " +
                                            quoted((dir / "assets").string()) + " " + quoted(out + "2") +
                                            " --exclude notes/");
    ASSERT_EQ(again.status, 0) << again.output;
    // Compared as a plain truth value, since a failure would otherwise print two files of more
    // than 2 MiB, the blank asset being stored uncompressed.
    EXPECT_TRUE(testsupport::readFile(out + "2") == bytes);
}

// Here the command line is well formed and the work itself fails, so the status is 1 and not 2,
// and the message starts with the command's name.
TEST(QuillmoorProgram, BundleRefusesWhatItCannotWriteOrTheLoaderWouldNotRead) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "good/a.txt", "a");
    // The C++ escape gives a single backslash, which is an ordinary character in a Linux file
    // name, so the file can be created but not bundled.
    testsupport::writeFile(dir / "unsafe/back\\slash.png", "b");
    std::filesystem::create_directories(dir / "empty");
    std::filesystem::create_directories(dir / "taken");
    struct Case {
        const char* folder;
        const char* out;
        const char* message;
    } cases[] = {
        {"missing", "x.bundle", "no folder"},
        {"empty", "x.bundle", "holds no files"},
        {"good", "taken", "taken"},
        {"good", "good/a.txt/x.bundle", "good/a.txt"},
        {"unsafe", "x.bundle", "\"back\\slash.png\" is no name a bundle may hold"},
    };
    // "taken" is an existing folder, so no file can be written in its place, and
    // "good/a.txt/x.bundle" would need a folder where a regular file stands. For these two the
    // message is expected to name the path.
    for (const Case& c : cases) {
        Outcome outcome = runProgram("bundle " + quoted((dir / c.folder).string()) + " " + quoted((dir / c.out).string()));
        EXPECT_EQ(outcome.status, 1) << c.folder << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find("quillmoor bundle: "), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
    }
    // Three of the cases aim at x.bundle, and none may leave even a partial file there.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bundle"));
}

// Gives each test its own temporary data folder, as the test library builds a new fixture object
// for every test. A test usually writes the entry file with script() and then starts the program
// on that folder with run(); several runs within one test share the folder and what earlier runs
// left in it.
class ProgramRun : public ::testing::Test {
protected:
    // The path is where the program looks for its entry file inside the data folder. Calling it
    // again replaces the entry file for the next run.
    void script(const std::string& code) {
        testsupport::writeFile(data_ / "quillmoor/lua/framework/luaMain.lua", code);
    }
    // With the hot update off, the scripts in the data folder are used as they are, and without
    // pacing the frames follow one another at once. The extra text comes last, so it may end in
    // "--" and the scripts' own words.
    Outcome run(const std::string& extra) {
        return runProgram("run --headless --no-pacing --no-hot-update --data " + quoted(data_.path().string()) + " " + extra);
    }
    testsupport::TempDir data_;
};

// The script counts its own updates, so the output shows both that four frames ran and that no
// fifth one began. The quit callback must come exactly once, after the last update.
TEST_F(ProgramRun, RunsTheScriptsAndQuitsAfterTheFrames) {
    script(R"(
        luaMain = { n = 0 }
        function luaMain:update() self.n = self.n + 1; print("frame " .. self.n) end
        function luaMain:onApplicationQuit() print("quit after " .. self.n) end
    )");
    Outcome outcome = run("--frames 4");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("frame 4"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("frame 5"), std::string::npos) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "quit after 4"), 1u) << outcome.output;
}

// A markup fault in a label reaches the author's log under dev, and stays out of a player's.
TEST_F(ProgramRun, AnUnknownRichTextTagIsWarnedOfUnderDevOnly) {
    script(R"(
        luaMain = {}
        local canvas = Engine.GameObject.New("Canvas")
        canvas:addComponent("Canvas")
        local label = Engine.GameObject.New("Label")
        label:addComponent("RectTransform")
        label.transform:setParent(canvas.transform)
        label:addComponent("UIRichText").text = "a<p>b"
        print("the label is made")
    )");
    const std::string warning = "rich text \"a<p>b\": the unknown tag \"<p>\"";
    // The player's run must still make the label; otherwise the missing warning would prove
    // nothing.
    Outcome played = run("--frames 5");
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("the label is made"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find(warning), std::string::npos) << played.output;

    // The dev command takes the content folder directly, so it gets the fixture's quillmoor folder
    // as content and a separate folder for its data.
    testsupport::TempDir devData;
    Outcome authored = runProgram("dev " + quoted((data_ / "quillmoor").string()) + " --headless --no-pacing --data " +
                                  quoted(devData.path().string()) + " --frames 5");
    EXPECT_EQ(authored.status, 0) << authored.output;
    // Once for the whole run, although five frames are run: the warning does not repeat with every
    // frame.
    EXPECT_EQ(occurrences(authored.output, warning), 1u) << authored.output;
}

// After "--" every word is the scripts' own, even one that looks like an option.
TEST_F(ProgramRun, TheWordsAfterADoubleDashAreTheScriptsArguments) {
    script("luaMain = {} print('arguments ' .. #Engine.Application.arguments .. ': ' .. "
           "table.concat(Engine.Application.arguments, '|'))");
    // The shell turns this into three words after the double dash, the last one empty, which is
    // why the expected text ends in a bar with nothing behind it. Read as an option, "--frames
    // 'two words'" would end the run with status 2.
    Outcome outcome = run("--frames 1 -- --frames 'two words' ''");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("arguments 3: --frames|two words|\n"), std::string::npos) << outcome.output;
}

// The frame limit of 100 is only a backstop. The script asks to quit in its third update, and a
// count of 3 in the quit callback shows that no further update ran.
TEST_F(ProgramRun, AScriptCanQuit) {
    script(R"(
        luaMain = { n = 0 }
        function luaMain:update() self.n = self.n + 1; if self.n == 3 then Engine.Application.quit() end end
        function luaMain:onApplicationQuit() print("quit after " .. self.n) end
    )");
    Outcome outcome = run("--frames 100");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "quit after 3"), 1u) << outcome.output;
}

// The number given to quit becomes the status of the process, and the quit callback still runs
// once before the end.
TEST_F(ProgramRun, QuitGivesTheProcessItsExitStatus) {
    script(R"(
        luaMain = {}
        function luaMain:update() Engine.Application.quit(7) end
        function luaMain:onApplicationQuit() print("quitting") end
    )");
    Outcome outcome = run("--frames 100");
    EXPECT_EQ(outcome.status, 7) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "quitting"), 1u) << outcome.output;
}

TEST_F(ProgramRun, AFixedDeltaMakesEveryFrameAdvanceTimeByExactlyThatMuch) {
    script(R"(
        luaMain = {}
        function luaMain:update()
            local t = Engine.Time
            print(string.format("frame %d: %.6f %.6f %.6f %.6f", t.frameCount, t.time, t.deltaTime,
                                t.unscaledTime, t.unscaledDeltaTime))
        end
    )");
    // Half a second a frame is more than a measured frame may take; the time scale still applies.
    Outcome outcome = run("--frames 3 --fixed-delta 0.5");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // Frames are numbered from 0, and the clock has already moved by one delta when the first
    // update runs.
    EXPECT_NE(outcome.output.find("frame 0: 0.500000 0.500000 0.500000 0.500000"), std::string::npos) << outcome.output;
    // Frame 2 is the third frame, so the time is 3 * 0.5 = 1.5. Halves are exact in binary, so the
    // printed digits can be compared as text.
    EXPECT_NE(outcome.output.find("frame 2: 1.500000 0.500000 1.500000 0.500000"), std::string::npos) << outcome.output;
}

// The error in the second update does not cut the shutdown short: the quit callback still runs and
// sees a count of 2, and only then does the process end with status 3.
TEST_F(ProgramRun, AScriptErrorEndsTheRunAtTheEndOfItsFrameWithStatus3) {
    script(R"(
        luaMain = { n = 0 }
        function luaMain:update()
            self.n = self.n + 1
            print("frame " .. self.n)
            if self.n == 2 then error("broken on purpose") end
        end
        function luaMain:onApplicationQuit() print("quit after " .. self.n) end
    )");
    Outcome stopped = run("--frames 10 --exit-on-script-error");
    EXPECT_EQ(stopped.status, 3) << stopped.output;
    EXPECT_NE(stopped.output.find("broken on purpose"), std::string::npos) << stopped.output;
    EXPECT_EQ(stopped.output.find("frame 3"), std::string::npos) << stopped.output;
    EXPECT_EQ(occurrences(stopped.output, "quit after 2"), 1u) << stopped.output;

    // Without the option the same error is only logged. The count reaches 10, so the updates after
    // the failed one went on, and the status stays 0.
    Outcome carriedOn = run("--frames 10");
    EXPECT_EQ(carriedOn.status, 0) << carriedOn.output;
    EXPECT_EQ(occurrences(carriedOn.output, "quit after 10"), 1u) << carriedOn.output;
}

// A delayed callback and a table of named callbacks, from the scripts of the program.
TEST_F(ProgramRun, ScriptsArmDelayedCallbacksAndCallNamedCallbacks) {
    // Shared by both runs below, which append their own update function. It arms one delayed call
    // and declares two callback names: onItem is set with an owner table, onEmpty with a function
    // alone.
    const std::string setup = R"(
        luaMain = { n = 0 }
        function luaMain:start()
            local holder = Engine.GameObject.New('Holder')
            CDelayCallBack.AddDelayCallBack(holder, 0.5, 'hero.ab', function(lt, name, go)
                print(string.format('delayed %s %s %s at %.3f', lt.name, name, go.name, Engine.Time.time))
            end, { name = 'owner' })
            self.proxy = holder:addComponent('Proxy')
            self.proxy:initProxy({ 'onItem', 'onEmpty' })
            self.proxy:setProxy({ name = 'list' }, 'onItem', function(self, data, ...)
                print('item ' .. self.name .. ' ' .. data .. ' ' .. select('#', ...) .. ' ' .. table.concat({...}, ','))
            end)
            self.proxy:setProxy('onEmpty', function(...) print('action ' .. select('#', ...)) end)
        end
    )";
    // The call with an undeclared name is wrapped in pcall, so its error stays within the script
    // and can be printed. Uncaught, it would end this run through --exit-on-script-error.
    script(setup + R"(
        function luaMain:update()
            self.n = self.n + 1
            if self.n ~= 1 then return end
            self.proxy:invokeProxy('onItem', 'row', { 'a', 'b', 'c' })
            self.proxy:invokeProxy('onEmpty', 'row', { 1 })
            local ok, e = pcall(self.proxy.invokeProxy, self.proxy, 'onMissing')
            print('missing: ' .. tostring(e))
        end
    )");
    // Eight frames of 0.125 reach 1.0 second. The delayed call falls due after four of them, 4 *
    // 0.125 = 0.500, and the remaining frames would show it if it fired again.
    Outcome outcome = run("--frames 8 --fixed-delta 0.125 --exit-on-script-error");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(occurrences(outcome.output, "delayed owner hero.ab Holder at 0.500"), 1u) << outcome.output;
    // The owner table arrives as self, then the data, then the list spread into separate
    // arguments: three of them, a, b and c.
    EXPECT_NE(outcome.output.find("item list row 3 a,b,c"), std::string::npos) << outcome.output;
    // The callback set without an owner receives no arguments, even though the call passes a row
    // and a list.
    EXPECT_NE(outcome.output.find("action 0"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("missing: Proxy.invokeProxy: no callback named 'onMissing'"), std::string::npos)
        << outcome.output;

    // Unprotected, the undeclared name ends only that frame's update: the delayed call still comes.
    script(setup + R"(
        function luaMain:update()
            self.n = self.n + 1
            if self.n == 1 then self.proxy:invokeProxy('onMissing') print('not reached') end
        end
    )");
    // The error option is left out here, because the point is that later frames still run after
    // the uncaught error.
    Outcome carriedOn = run("--frames 8 --fixed-delta 0.125");
    EXPECT_EQ(carriedOn.status, 0) << carriedOn.output;
    EXPECT_NE(carriedOn.output.find("'onMissing'"), std::string::npos) << carriedOn.output;
    EXPECT_EQ(carriedOn.output.find("not reached"), std::string::npos) << carriedOn.output;
    EXPECT_EQ(occurrences(carriedOn.output, "delayed owner hero.ab Holder"), 1u) << carriedOn.output;
}

// Script errors count outside the updates as well: while the entry file is loading, and in the
// quit callback, when the frames have already run out and the status could still have been 0.
TEST_F(ProgramRun, AnErrorInTheEntryFileOrAtQuitAlsoCounts) {
    script("luaMain = {} error('no good')");
    EXPECT_EQ(run("--frames 5 --exit-on-script-error").status, 3);
    script(R"(
        luaMain = {}
        function luaMain:onApplicationQuit() error("no good at quit") end
    )");
    Outcome outcome = run("--frames 2 --exit-on-script-error");
    EXPECT_EQ(outcome.status, 3) << outcome.output;
    EXPECT_NE(outcome.output.find("no good at quit"), std::string::npos) << outcome.output;
}

TEST_F(ProgramRun, TheLogSaysWhenTheFramesRanOutBeforeTheScriptsStarted) {
    // With the hot update, the first frame is still extracting the packaged content.
    Outcome early = runProgram("run --headless --no-pacing --frames 1 --update-url file:///no/such/control.txt "
                               "--data " + quoted(data_.path().string()));
    // Running out of frames this early is no failure; only the log line tells that no script had a
    // chance to run.
    EXPECT_EQ(early.status, 0) << early.output;
    EXPECT_NE(early.output.find("the run ended after 1 frames, before the scripts started"), std::string::npos)
        << early.output;

    // The counterpart: with an entry file and the hot update off, one frame is enough for the
    // scripts to start, so the line must be absent.
    script("luaMain = {}");
    Outcome started = run("--frames 1");
    EXPECT_EQ(started.output.find("before the scripts started"), std::string::npos) << started.output;
}

// The libraries the dynamic loader opened for a run (glibc's loader lists them under LD_DEBUG).
TEST_F(ProgramRun, AHeadlessRunLoadsNeitherTheJavaVmNorTheWindowLibrary) {
    script("luaMain = {}");
    // The variable is set in front of the command, so the loader's list covers only this run of
    // the program and lands in its output.
    Outcome outcome = testsupport::runCommand("LD_DEBUG=files " + std::string(QM_PROGRAM) +
                                              " run --headless --no-pacing --no-hot-update --frames 1 --data " +
                                              quoted(data_.path().string()));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // LuaJIT is needed for every script, so its name shows that the list was really printed.
    // Without this check, the two absences below would also hold for an empty list.
    ASSERT_NE(outcome.output.find("libluajit"), std::string::npos) << "the loader's list is missing";
    EXPECT_EQ(outcome.output.find("libjvm"), std::string::npos);
    EXPECT_EQ(outcome.output.find("libSDL2"), std::string::npos);
}

// A Java library that was asked for and cannot be opened is fatal: the status is 1, and the
// message names the path that was tried.
TEST_F(ProgramRun, AJavaVmLibraryThatCannotBeOpenedFailsTheStart) {
    script("luaMain = {}");
    const std::string missing = (data_ / "no/such/libjvm.so").string();
    Outcome outcome = run("--frames 1 --java-classpath " + quoted(data_.path().string()) + " --jvm-library " +
                          quoted(missing));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot find the Java VM's library"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(missing), std::string::npos) << outcome.output;
}

// No script is written first. The missing file is named in the log, but the frames are run all the
// same and the status stays 0.
TEST_F(ProgramRun, AMissingEntryFileLeavesEmptyFramesUntilTheEnd) {
    Outcome outcome = run("--frames 3");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("framework/luaMain.lua"), std::string::npos) << outcome.output;
}

// Accepts one connection on 127.0.0.1 and sends back every byte it receives.
class EchoServer {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back. Listening starts before the thread does, so a client can connect even if
    // accept has not been reached yet.
    EchoServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            char chunk[4096];
            // Ends when the client closes its side, where read gives 0, on a read error, or when a
            // write takes fewer bytes than were read.
            for (ssize_t n; (n = ::read(client, chunk, sizeof chunk)) > 0;)
                if (::write(client, chunk, static_cast<size_t>(n)) != n) break;
            ::close(client);
        });
    }
    // Shutting the listener down wakes a thread still waiting in accept, so the join also returns
    // when no client ever came. A connected client must have closed its side by then, or the
    // thread would stay in read.
    ~EchoServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    int listener_ = -1;
    // In host byte order, ready to be written into a script as a number.
    int port_ = 0;
    std::thread thread_;
};

TEST_F(ProgramRun, ScriptsTalkToAServer) {
    // Declared ahead of the run, so it listens before the program starts and outlives it. The
    // program's end closes the connection and lets the server's thread finish.
    EchoServer server;
    // The port is known only now, so it goes into the script as a global. The echo returns the
    // bytes unchanged, so the receiver reads an int, a string and a long in the order they were
    // written.
    script("PORT = " + std::to_string(server.port()) + R"(
        luaMain = {}
        ProtocolManager = {}
        function ProtocolManager.recieve(buffer)
            print("received " .. buffer:ReadInt() .. " " .. buffer:ReadString() .. " " .. int64.tostring(buffer:ReadLong()))
            CNetworkManager.Inst:CloseConnect()
            Engine.Application.quit()
        end
        function luaMain:start()
            CNetworkManager.Inst:Init()
            CNetworkManager.Inst:SendConect("127.0.0.1", PORT)
        end
        function luaMain:onConnectServer(id)
            print("connected " .. id)
            local message = ByteBuffer.New()
            message:WriteInt(42)
            message:WriteString("hello")
            message:WriteLong(int64.new("-9007199254740993"))
            CNetworkManager.Inst:SendMessage(message)
        end
    )");
    // Pacing stays on, unlike in run(), so that the frames take real time and the connection and
    // the echo can arrive. The 400 frames are an upper bound, since the script quits on the reply.
    Outcome outcome = runProgram("run --headless --no-hot-update --frames 400 --data " + quoted(data_.path().string()));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("connected 101"), std::string::npos) << outcome.output;
    // The long is -(2^53 + 1), which a double cannot hold; passing through an ordinary Lua number
    // would change its last digit.
    EXPECT_NE(outcome.output.find("received 42 hello -9007199254740993"), std::string::npos) << outcome.output;
}

// Root writes through any permission bits, so as root the program runs as the unprivileged user.
TEST_F(ProgramRun, ADataDirectoryThatCannotBeWrittenEndsTheStartWithStatus1) {
    const auto dataDir = data_ / "read-only";
    std::filesystem::create_directories(dataDir);
    // The user the program may run as must be able to pass through the fixture's folder to reach
    // the one under test.
    std::filesystem::permissions(data_.path(), std::filesystem::perms(0755));
    // Readable and enterable but not writable, so the folder is found and the first attempt to
    // create something in it fails.
    std::filesystem::permissions(dataDir, std::filesystem::perms(0555));
    const std::string user = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    Outcome outcome = testsupport::runCommand(user + QM_PROGRAM + " run --headless --no-pacing --frames 30 --data " +
                                              quoted(dataDir.string()) + " --update-url http://127.0.0.1:9/none");
    // Restored before the checks, so the folder is writable again for the cleanup whatever they
    // find.
    std::filesystem::permissions(dataDir, std::filesystem::perms(0755));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot use the data directory: cannot create " + dataDir.string()), std::string::npos)
        << outcome.output;
}

// Writes that a kill cut short leave their temporary files; the next start removes them.
TEST_F(ProgramRun, TemporaryFilesOfInterruptedWritesAreRemovedAtStart) {
    script("luaMain = {}\n");
    // One leftover lies at the top of the data folder and one in the content folder, so the
    // cleanup has to reach both places.
    const auto stale = {data_ / "quillmoor-preferences.json.tmp-999999999-0", data_ / "quillmoor/files.txt.tmp-999999999-3"};
    for (const auto& file : stale) testsupport::writeFile(file, "cut short");
    Outcome outcome = run("--frames 2");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    for (const auto& file : stale) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    // The entry file beside the leftovers stays: only the temporary files may go.
    EXPECT_TRUE(std::filesystem::exists(data_ / "quillmoor/lua/framework/luaMain.lua"));
}

TEST_F(ProgramRun, TheDemoContentRuns) {
    // The staging script fills the fixture's data folder with the demo content, in place of a
    // script() call.
    const std::string stage = std::string(QM_SOURCE_DIR) + "/tools/stage-demo.sh " + quoted(data_.path().string()) +
                              " " + quoted(QM_DEMO_CONTENT);
    ASSERT_EQ(std::system(stage.c_str()), 0);
    // The limit lies well beyond the 90 frames after which the demo quits by itself, so the quit
    // line shows the demo's own ending.
    Outcome outcome = run("--frames 200");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: start"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: frame 1,"), std::string::npos) << outcome.output;
    // The id is 2^53 + 1, the first whole number a double cannot hold, so a conversion on the way
    // would show in the last digit.
    EXPECT_NE(outcome.output.find("demo: a 64-bit id survives the bridge: 9007199254740993"), std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("demo: quit after 90 frames"), std::string::npos) << outcome.output;
}

// At the frame rate the demo asks for, its bundles arrive while it runs: the widget screen and the
// 3-D scene behind it are built from them, and nothing they hold is refused.
TEST_F(ProgramRun, TheDemoBuildsItsScreenAndItsSceneFromItsBundles) {
    const std::string stage = std::string(QM_SOURCE_DIR) + "/tools/stage-demo.sh " + quoted(data_.path().string()) +
                              " " + quoted(QM_DEMO_CONTENT);
    ASSERT_EQ(std::system(stage.c_str()), 0);
    // Built without run(), whose --no-pacing would let the 90 frames pass before the bundles have
    // arrived. A script error would end the run with status 3.
    Outcome outcome = runProgram("run --headless --no-hot-update --data " + quoted(data_.path().string()) +
                                 " --frames 90 --exit-on-script-error");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: the widget screen is up"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: the 3-D scene is up"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: the battle is up"), std::string::npos) << outcome.output;
    // Headless, the hero screen opens by itself, selects its first tab and slides to its end.
    EXPECT_NE(outcome.output.find("demo: the hero list is up: 10000 heroes"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: hero screen tab 0 (HeroesTab) selected"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: the hero list slid to hero 10000"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: the guide and the effects are up"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("demo: hero screen tab 1 (EffectsTab) selected"), std::string::npos) << outcome.output;
    // Refused content may be logged without failing the run, so the whole log is searched for
    // errors too.
    EXPECT_EQ(outcome.output.find("[error]"), std::string::npos) << outcome.output;
}

TEST_F(ProgramRun, AScreenshotOfTheLastFrameIsWrittenHeadless) {
    const std::string stage = std::string(QM_SOURCE_DIR) + "/tools/stage-demo.sh " + quoted(data_.path().string()) +
                              " " + quoted(QM_DEMO_CONTENT);
    ASSERT_EQ(std::system(stage.c_str()), 0);
    const std::string shot = (data_ / "shot.png").string();
    Outcome outcome = run("--frames 3 --screenshot " + quoted(shot));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    const std::string png = testsupport::readFile(shot);
    // The first 24 bytes are the 8-byte signature, the header chunk's length and type, and the
    // width and height, 4 bytes each. Stopping here on a shorter file keeps the reads below in
    // range.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // PNG stores numbers with the highest byte first. Each char is made unsigned before it is
    // shifted, as a signed one above 127 would spread its sign over the other bytes. Bytes 0, 0,
    // 3, 32 give 3 * 256 + 32 = 800.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 800u);  // the IHDR chunk: width, then height
    EXPECT_EQ(be32(20), 600u);
    EXPECT_EQ(occurrences(outcome.output, "off-screen OpenGL context for the screenshot: "), 1u) << outcome.output;

    // A portrait screen for a phone's layout.
    Outcome portrait = run("--frames 2 --screen 360x640 --screenshot " + quoted(shot));
    EXPECT_EQ(portrait.status, 0) << portrait.output;
    // The second run writes to the same path, so the file must be read again after it.
    const std::string portraitPng = testsupport::readFile(shot);
    ASSERT_GE(portraitPng.size(), 24u);
    EXPECT_EQ(portraitPng.substr(12, 4), "IHDR");
    // 0x0168 is 256 + 104 = 360 and 0x0280 is 512 + 128 = 640. The length of 8 is given because
    // the text starts with a zero byte and would otherwise be empty.
    EXPECT_EQ(portraitPng.substr(16, 8), std::string("\0\0\x01\x68\0\0\x02\x80", 8));  // 360 x 640

    // Without a screenshot nothing is drawn and no context is made.
    Outcome plain = run("--frames 3");
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(plain.output.find("OpenGL context"), std::string::npos) << plain.output;

    // A file that cannot be written is a failed run.
    Outcome failed = run("--frames 1 --screenshot " + quoted((data_ / "no/such/folder/shot.png").string()));
    EXPECT_EQ(failed.status, 1) << failed.output;
}

TEST_F(ProgramRun, AScreenshotWithoutAGlDriverEndsTheRunBeforeItStarts) {
    // The print stands in the entry file itself, outside any function, so it would appear as soon
    // as the file was loaded.
    script(R"(print("the scripts ran"))");
    // The GL dispatcher finds no driver at all.
    Outcome outcome = testsupport::runCommand("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " +
                                              std::string(QM_PROGRAM) + " run --headless --no-pacing --no-hot-update --data " +
                                              quoted(data_.path().string()) + " --frames 3 --screenshot " +
                                              quoted((data_ / "shot.png").string()));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot draw the screenshot: no surfaceless EGL display"), std::string::npos)
        << outcome.output;
    // The drawing context is made before the scripts are loaded, so a screenshot that cannot be
    // drawn fails at once and not after the frames have run.
    EXPECT_EQ(outcome.output.find("the scripts ran"), std::string::npos) << outcome.output;
}

}  // namespace
