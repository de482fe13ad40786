// The whole hot update against real servers on loopback: nginx for the normal path; the program
// itself killed in the middle of its downloads, or at each rename while it stores the update, and
// started again; and its peak memory against a server that sends without end.
#include "HotUpdateFixture.h"
#include "NginxServer.h"

#include "engine/base/Md5.h"
#include "support/HttpTestServer.h"

#include <gmock/gmock.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

namespace quillmoor::testing {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

std::string controlFile(const std::string& version, const std::string& base) {
    return version + "\n" + version + "\n" + base + "\n" + base + "\npkg\npkg\n";
}

class EndToEnd : public HotUpdateFixture {};

TEST_F(EndToEnd, FirstStartExtractsTheUpdateFetchesExactlyTheChangedFilesAndTheNextStartDoesNothing) {
    if (!NginxServer::available()) GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    writePackaged({{"lua/a.lua", "a"}, {"lua/b.lua", "b"}, {"lua/c.lua", "c"}}, "1.0.0.1");
    const auto www = dir_ / "www";
    writeRelease((www / "content").string(),
                 {{"lua/a.lua", "a"}, {"lua/b.lua", "b2"}, {"lua/c.lua", "c"}, {"lua/sub dir/d.lua", "d"}},
                 "1.0.0.2");
    NginxServer nginx(www, dir_ / "nginx");
    ASSERT_TRUE(nginx.running()) << nginx.errorLog();
    testsupport::writeFile(www / "update_control.txt", controlFile("1.0.0.2", nginx.url("/content")));
    AppConst::setHotUpdateUrl(nginx.url("/update_control.txt"));

    auto& first = boot();
    ASSERT_TRUE(runToGame()) << nginx.errorLog();
    EXPECT_EQ(first.maxCopyNum, 3);
    EXPECT_EQ(first.maxHotUpdateNum, 2);
    EXPECT_THAT(nginx.requestedPaths(), ElementsAre("/update_control.txt", "/content/files.txt", "/content/lua/b.lua",
                                                    "/content/lua/sub%20dir/d.lua"));
    EXPECT_EQ(dataFile("lua/b.lua"), "b2");
    EXPECT_EQ(dataFile("lua/sub dir/d.lua"), "d");
    EXPECT_EQ(dataFile("files.txt"), testsupport::readFile(www / "content/files.txt") + "\n");
    EXPECT_EQ(dataFile("version.txt"), "1.0.0.2");

    auto& second = boot();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(second.maxCopyNum, 0);  // no extraction: this version's content is in place
    EXPECT_EQ(second.maxHotUpdateNum, 0);
    EXPECT_EQ(nginx.requestedPaths().size(), 5u);  // the control file only
}

// The program in a child process of the test, its output in a file.
class Program {
public:
    Program(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
        pid_ = ::fork();
        if (pid_ == 0) {
            std::FILE* out = std::freopen(output.c_str(), "w", stdout);
            if (!out || ::dup2(::fileno(stdout), 2) < 0) ::_exit(126);
            std::vector<char*> argv;
            std::string program = QM_PROGRAM;
            argv.push_back(program.data());
            std::vector<std::string> copies = arguments;
            for (auto& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0) kill();
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        wait();
    }
    // The exit status, or -1 when it was killed or did not end within the limit.
    int wait(std::chrono::seconds limit = 60s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        rusage usage{};
        while (::wait4(pid_, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        pid_ = -1;
        peakKilobytes_ = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The peak resident memory of the process once it has ended.
    long peakKilobytes() const { return peakKilobytes_; }

private:
    int pid_ = -1;
    long peakKilobytes_ = 0;
};

TEST_F(EndToEnd, AProcessKilledDuringItsDownloadsEndsWithConsistentContentWhenStartedAgain) {
    Files packagedFiles = {{"lua/framework/luaMain.lua",
                       "luaMain = {}\nfunction luaMain:start() print('game on ' .. CGameUtil.GetLocalVersion()); "
                       "Engine.Application.quit() end\n"}};
    Files release = packagedFiles;
    for (int i = 0; i < 12; ++i) packagedFiles["lua/f" + std::to_string(i) + ".lua"] = "old " + std::to_string(i);
    for (int i = 0; i < 12; ++i) release["lua/f" + std::to_string(i) + ".lua"] = "new " + std::to_string(i);
    writePackaged(packagedFiles, "1.0.0.1");
    const std::string releaseDir = (dir_ / "release").string();
    writeRelease(releaseDir, release, "1.0.0.2");

    testsupport::HttpTestServer server;
    std::atomic<bool> slow{true};
    for (int i = 0; i < 12; ++i) {
        const std::string path = "lua/f" + std::to_string(i) + ".lua";
        const std::string bytes = release[path];
        server.route("GET", "/content/" + path, [bytes, &slow](const testsupport::HttpRequest&) {
            auto response = testsupport::HttpResponse::text(bytes);
            if (slow) response.delay = 150ms;
            return response;
        });
    }
    server.serveDirectory("/content/", releaseDir);
    const std::string control = controlFile("1.0.0.2", server.url("/content"));
    server.route("GET", "/update_control.txt",
                 [control](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text(control); });

    const std::vector<std::string> arguments = {
        "run", "--headless", "--no-pacing", "--frames", "1000000", "--parallel-downloads", "2", "--data",
        (dir_ / "data").string(), "--content", packaged(), "--update-url", server.url("/update_control.txt"),
        "--app-version", "1.0.0"};
    auto fileRequests = [&] {
        size_t n = 0;
        for (const auto& r : server.requests()) n += r.path.rfind("/content/lua/f", 0) == 0;
        return n;
    };
    {
        Program first(arguments, dir_ / "first.log");
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (fileRequests() < 6 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        ASSERT_GE(fileRequests(), 6u) << testsupport::readFile(dir_ / "first.log");
        first.kill();
    }
    // Cut short: the old manifest, version and files are untouched; what arrived waits in staging.
    EXPECT_EQ(dataFile("version.txt"), "1.0.0.1");
    EXPECT_EQ(dataFile("lua/f0.lua"), "old 0");
    EXPECT_EQ(dataFile("files.txt"), testsupport::readFile(dir_ / "packaged/files.txt"));
    const size_t firstRunRequests = fileRequests();

    slow = false;
    Program second(arguments, dir_ / "second.log");
    ASSERT_EQ(second.wait(), 0) << testsupport::readFile(dir_ / "second.log");
    const std::string output = testsupport::readFile(dir_ / "second.log");
    EXPECT_THAT(output, ::testing::HasSubstr("game on 1.0.0.2"));
    for (const auto& [path, bytes] : release) EXPECT_EQ(dataFile(path), bytes) << path;
    EXPECT_EQ(dataFile("files.txt"), testsupport::readFile(dir_ / "release/files.txt") + "\n");
    EXPECT_FALSE(std::filesystem::exists(CHotUpdate::StagingPath()));
    // Files verified and staged before the kill were not fetched again.
    EXPECT_LT(fileRequests() - firstRunRequests, 12u);
}

// A content file sent without end is cut off at its declared size: the program's peak memory
// stays that of an update from a well-behaved server.
TEST_F(EndToEnd, AContentFileSentWithoutEndLeavesThePeakMemoryAsItWas) {
    Files packagedFiles = {{"lua/framework/luaMain.lua", "luaMain = {}\n"}, {"lua/f.lua", "old"}};
    Files release = packagedFiles;
    release["lua/f.lua"] = "new";
    writePackaged(packagedFiles, "1.0.0.1");
    const std::string releaseDir = (dir_ / "release").string();
    writeRelease(releaseDir, release, "1.0.0.2");
    testsupport::HttpTestServer server;
    server.serveDirectory("/content/", releaseDir);
    const std::string control = controlFile("1.0.0.2", server.url("/content"));
    server.route("GET", "/update_control.txt",
                 [control](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text(control); });
    auto peakKilobytes = [&](const char* name) {
        std::filesystem::remove_all(dir_ / "data");
        // Two seconds at the game's rate: time enough for a loopback peer to send gigabytes.
        Program program({"run", "--headless", "--frames", "90", "--data", (dir_ / "data").string(), "--content",
                         packaged(), "--update-url", server.url("/update_control.txt"), "--app-version", "1.0.0"},
                        dir_ / name);
        EXPECT_EQ(program.wait(), 0) << testsupport::readFile(dir_ / name);
        return program.peakKilobytes();
    };
    const long wellBehaved = peakKilobytes("well-behaved.log");
    EXPECT_EQ(dataFile("lua/f.lua"), "new");
    server.route("GET", "/content/lua/f.lua", [](const testsupport::HttpRequest&) {
        auto response = testsupport::HttpResponse::text("new");
        response.repeatBodyBytes = std::uint64_t(1) << 30;
        return response;
    });
    const long hostile = peakKilobytes("hostile.log");
    EXPECT_THAT(testsupport::readFile(dir_ / "hostile.log"),
                ::testing::HasSubstr("lua/f.lua: the response is longer than the 3 bytes allowed"));
    EXPECT_EQ(dataFile("lua/f.lua"), "old");
    RecordProperty("peak_kilobytes_well_behaved", std::to_string(wellBehaved));
    RecordProperty("peak_kilobytes_sent_without_end", std::to_string(hostile));
    EXPECT_LT(hostile, wellBehaved + 64 * 1024);
}

#if defined(__x86_64__)

// The program run under ptrace and killed with SIGKILL as it enters its n-th rename (counted over
// all its threads), before that rename happens. The count says how many renames it entered; when
// it is below n, the program ran to its end. -1: the system does not allow tracing.
int runKilledAtRename(const std::vector<std::string>& arguments, const std::filesystem::path& output, int n) {
    std::vector<std::string> copies = arguments;
    std::string program = QM_PROGRAM;
    std::vector<char*> argv{program.data()};
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The leak checker stops the world through ptrace, which a traced process cannot do.
    std::string noLeakCheck = "ASAN_OPTIONS=detect_leaks=0";
    std::vector<char*> envp{noLeakCheck.data()};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0) envp.push_back(*e);
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* out = std::freopen(output.c_str(), "w", stdout);
        if (!out || ::dup2(::fileno(stdout), 2) < 0) ::_exit(126);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                 PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL) != 0) {
        ::kill(pid, SIGKILL);  // not traced after all: it would wait in its stop for ever
        ::waitpid(pid, &status, 0);
        return -1;
    }
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
    std::set<pid_t> known{pid}, inside;
    int renames = 0;
    for (;;) {
        const pid_t thread = ::waitpid(-1, &status, __WALL);
        if (thread < 0) break;  // every thread of the program is gone
        if (!WIFSTOPPED(status)) continue;
        const int signal = WSTOPSIG(status);
        int inject = 0;
        if (!known.contains(thread)) {
            known.insert(thread);  // a new thread's first stop
        } else if (signal == (SIGTRAP | 0x80)) {
            if (inside.insert(thread).second) {
                user_regs_struct regs{};
                ::ptrace(PTRACE_GETREGS, thread, nullptr, &regs);
                const auto call = static_cast<long>(regs.orig_rax);
                if ((call == SYS_rename || call == SYS_renameat || call == SYS_renameat2) && ++renames == n)
                    ::kill(pid, SIGKILL);
            } else {
                inside.erase(thread);
            }
        } else if (status >> 16 == 0) {
            inject = signal;  // an ordinary signal goes on to the program
        }
        ::ptrace(PTRACE_SYSCALL, thread, nullptr, reinterpret_cast<void*>(static_cast<long>(inject)));
    }
    return renames;
}

// Killed at any point of storing an update, the next start ends with the update whole: the
// version, the manifest and the files never disagree, and GetLocalVersion tells the truth.
TEST_F(EndToEnd, AKillAtEveryRenameOfAnUpdateLeavesTheVersionAndManifestInStep) {
    Files packagedFiles = {{"lua/framework/luaMain.lua",
                            "luaMain = {}\nfunction luaMain:start() print('game on ' .. CGameUtil.GetLocalVersion()); "
                            "Engine.Application.quit() end\n"}};
    Files release = packagedFiles;
    for (int i = 0; i < 4; ++i) packagedFiles["lua/f" + std::to_string(i) + ".lua"] = "old " + std::to_string(i);
    for (int i = 0; i < 4; ++i) release["lua/f" + std::to_string(i) + ".lua"] = "new " + std::to_string(i);
    writePackaged(packagedFiles, "1.0.0.1");
    const std::string releaseDir = (dir_ / "release").string();
    writeRelease(releaseDir, release, "1.0.0.2");
    testsupport::HttpTestServer server;
    server.serveDirectory("/content/", releaseDir);
    auto serveControl = [&](const std::string& version) {
        const std::string control = controlFile(version, server.url("/content"));
        server.route("GET", "/update_control.txt",
                     [control](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text(control); });
    };
    serveControl("1.0.0.1");
    const auto dataDir = dir_ / "data";
    const std::vector<std::string> arguments = {
        "run", "--headless", "--no-pacing", "--frames", "100000000", "--parallel-downloads", "2", "--data",
        dataDir.string(), "--content", packaged(), "--update-url", server.url("/update_control.txt"),
        "--app-version", "1.0.0"};
    // The extracted content, as every case starts from it.
    {
        Program extract(arguments, dir_ / "extract.log");
        ASSERT_EQ(extract.wait(), 0) << testsupport::readFile(dir_ / "extract.log");
    }
    const auto extracted = dir_ / "extracted";
    std::filesystem::copy(dataDir, extracted, std::filesystem::copy_options::recursive);
    serveControl("1.0.0.2");
    const std::string oldManifest = testsupport::readFile(dir_ / "packaged/files.txt");
    const std::string newManifest = testsupport::readFile(dir_ / "release/files.txt") + "\n";

    int renames = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed at rename " + std::to_string(n));
        std::filesystem::remove_all(dataDir);
        std::filesystem::copy(extracted, dataDir, std::filesystem::copy_options::recursive);
        renames = runKilledAtRename(arguments, dir_ / "killed.log", n);
        if (renames < 0) GTEST_SKIP() << "this system does not allow a test to trace its child";
        if (renames < n) break;  // ran to its end: every rename had its kill
        const std::string version = dataFile("version.txt");
        const std::string manifest = dataFile("files.txt");
        // In step, or the commit record is there for the next start to finish from.
        EXPECT_TRUE((version == "1.0.0.1" && manifest == oldManifest) ||
                    (version == "1.0.0.2" && manifest == newManifest) || dataHas("update-commit.txt"))
            << "version " << version;

        Program again(arguments, dir_ / "again.log");
        ASSERT_EQ(again.wait(), 0) << testsupport::readFile(dir_ / "again.log");
        EXPECT_THAT(testsupport::readFile(dir_ / "again.log"), ::testing::HasSubstr("game on 1.0.0.2"));
        EXPECT_EQ(dataFile("version.txt"), "1.0.0.2");
        EXPECT_EQ(dataFile("files.txt"), newManifest);
        for (const auto& [path, bytes] : release) EXPECT_EQ(dataFile(path), bytes) << path;
        EXPECT_FALSE(dataHas("update-commit.txt"));
        if (::testing::Test::HasFailure()) break;
    }
    // Each file is staged and moved, and the record, manifest and version are stored.
    RecordProperty("renames", renames);
    EXPECT_GE(renames, 4 * 2 + 3);
}

#endif

}  // namespace
}  // namespace quillmoor::testing
