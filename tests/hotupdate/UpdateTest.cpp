// The update check and the incremental download against a loopback server that can fail on
// purpose: the version rule's outcomes, the safe outcome of every bad control file or manifest,
// verified and staged downloads, the retry prompt, the disk-space prompt, signed manifests, peers
// that send without end or trickle, and an update finished from its commit record.
#include "HotUpdateFixture.h"
#include "SigningKeys.h"

#include "engine/base/Md5.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "platform/SystemLanguage.h"
#include "support/HttpTestServer.h"

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <csignal>

namespace quillmoor::testing {
namespace {

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using LL = engine::LogLevel;
using namespace std::chrono_literals;

const Files kLocal = {{"lua/a.lua", "a"}, {"lua/b.lua", "b"}, {"lua/c.lua", "c"}, {"lua/keep.lua", "keep"}};
const Files kServer = {{"lua/a.lua", "A2"}, {"lua/b.lua", "B2"}, {"lua/c.lua", "C2"}, {"lua/keep.lua", "keep"},
                       {"new dir/e f#1.lua", "new"}};

class Update : public HotUpdateFixture {
public:
    Update() {
        writeExtracted(kLocal, "1.0.0.1");
        release_ = (dir_ / "release").string();
        writeRelease(release_, kServer, "1.0.0.2");
        server_.serveDirectory("/content/", release_);
        setControl("1.0.0.2\r");
        AppConst::setHotUpdateUrl(server_.url("/update_control.txt"));
    }
    void setControl(const std::string& version, std::string base = {}) {
        if (base.empty()) base = server_.url("/content");
        const std::string text = version + "\n" + version + "\n" + base + "\r\n" + base + "\r\npkg\r\npkg\r\n";
        server_.route("GET", "/update_control.txt", [text](const HttpRequest&) { return HttpResponse::text(text); });
    }
    size_t requestsFor(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : server_.requests()) n += r.path == path;
        return n;
    }
    bool waitForPrompt(CHotUpdate& hot) {
        return framesUntil([&] { return hot.view().popVisible || app_->activeSelf(); }) && hot.view().popVisible;
    }

    HttpTestServer server_;
    std::string release_;
};

TEST_F(Update, DownloadsExactlyTheChangedFilesAndStoresTheServerManifest) {
    for (int parallel : {1, 4}) {
        SCOPED_TRACE(parallel);
        std::filesystem::remove_all(data());
        writeExtracted(kLocal, "1.0.0.1");
        log_.clear();
        auto& hot = boot([&](CHotUpdate& h) { h.settings.parallelDownloads = parallel; });
        ASSERT_TRUE(runToGame());
        EXPECT_EQ(hot.curHotUpdateNum, 4);
        EXPECT_EQ(hot.maxHotUpdateNum, 4);
        EXPECT_EQ(hot.hotResSize, 2 + 2 + 2 + 3);
        EXPECT_EQ(dataFile("lua/b.lua"), "B2");
        EXPECT_EQ(dataFile("new dir/e f#1.lua"), "new");
        EXPECT_EQ(dataFile("files.txt"), testsupport::readFile(dir_ / "release/files.txt") + "\n");
        EXPECT_EQ(dataFile("version.txt"), "1.0.0.2\r");  // the control line exactly
        EXPECT_FALSE(std::filesystem::exists(CHotUpdate::StagingPath()));
        EXPECT_TRUE(log_.contains(LL::Info, "本地版本号: 1.0.0.1"));
        EXPECT_TRUE(log_.contains(LL::Info, "服务器版本： 1.0.0.2\r"));
        EXPECT_TRUE(log_.contains(LL::Error, "热更新地址:" + server_.url("/content/files.txt")));
        EXPECT_THAT(events(), ::testing::ElementsAre("dot_4", "dot_5"));
    }
    EXPECT_EQ(requestsFor("/content/lua/keep.lua"), 0u);
    EXPECT_EQ(requestsFor("/content/new%20dir/e%20f%231.lua"), 2u);  // percent-encoded on the wire
    for (const auto& r : server_.requests()) {
        if (r.path == "/content/lua/a.lua") {
            EXPECT_THAT(r.target, ::testing::MatchesRegex("/content/lua/a.lua\\?[0-9]+"));  // a fresh stamp
        }
    }

    // The next start finds equal versions and fetches nothing more.
    const size_t before = server_.requests().size();
    auto& again = boot();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(again.maxHotUpdateNum, 0);
    EXPECT_EQ(server_.requests().size(), before + 1);  // the control file only
}

// A finished download makes room for the next one at once: the files keep going out between two
// frames, however long the frame loop waits.
TEST_F(Update, DownloadsGoOnBetweenFrames) {
    auto& hot = boot([](CHotUpdate& h) { h.settings.parallelDownloads = 2; });
    ASSERT_TRUE(framesUntil([&] { return hot.curState == CHotUpdate::HUS_正在热更新; }));
    auto fileRequests = [&] {
        size_t n = 0;
        for (const auto& r : server_.requests()) n += r.path.starts_with("/content/lua/") || r.path.starts_with("/content/new");
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (fileRequests() < 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(fileRequests(), 4u);  // no frame ran since the first two were sent
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(hot.curHotUpdateNum, 4);
    EXPECT_EQ(dataFile("new dir/e f#1.lua"), "new");
}

TEST_F(Update, VersionRuleDecidesBetweenGameStoreAndUpdate) {
    setControl("1.0.0.0");
    {
        auto& hot = boot();
        ASSERT_TRUE(runToGame());
        EXPECT_EQ(hot.maxHotUpdateNum, 0);
        EXPECT_EQ(requestsFor("/content/files.txt"), 0u);
    }
    setControl("1.0.1.0");
    auto& hot = boot();
    ASSERT_TRUE(waitForPrompt(hot));
    EXPECT_EQ(hot.view().popType, PopPanelType::NewApplication);
    EXPECT_EQ(hot.view().popMessage, "New version is now available, please go to download");
    EXPECT_TRUE(log_.contains(LL::Error, "KRB:整包更新1...."));
    hot.OnStoreClick();
    hot.OnRetryClick();  // that panel has no retry
    frames(60);
    EXPECT_FALSE(app_->activeSelf());
    EXPECT_TRUE(hot.view().popVisible);
    EXPECT_EQ(hot.curState, CHotUpdate::HUS_检测热更新);
    EXPECT_TRUE(log_.contains(LL::Error, "KRB:整包更新2...."));
    EXPECT_TRUE(log_.contains(LL::Info, "host call: " + HostActivity::className() + ".jumpToGooglePlay()"));
    EXPECT_EQ(requestsFor("/content/files.txt"), 0u);
}

TEST_F(Update, BadControlFilesAndManifestsStartTheGameWithTheLocalContent) {
    struct Case {
        const char* name;
        std::function<void(Update&)> arrange;
        const char* logged;
    } cases[] = {
        {"control 500",
         [](Update& t) {
             t.server_.route("GET", "/update_control.txt", [](const HttpRequest&) { return HttpResponse::text("", 500); });
         },
         "request update_control.txt : HTTP/1.1 500 Internal Server Error"},
        {"control too short",
         [](Update& t) {
             t.server_.route("GET", "/update_control.txt",
                             [](const HttpRequest&) { return HttpResponse::text("1.0.0.2\n1.0.0.2\nhttp://x"); });
         },
         "update_control.txt : the update-control file has 3 lines, 5 are needed"},
        {"version not four integers", [](Update& t) { t.setControl("1.0.x.2"); }, "is not four integers"},
        {"no local version",
         [](Update& t) { std::filesystem::remove(t.data() + "/version.txt"); }, "cannot read the local version"},
        {"manifest missing",
         [](Update& t) { std::filesystem::remove(t.release_ + "/files.txt"); }, "files.txt : HTTP/1.1 404 Not Found"},
        {"changed line without size",
         [](Update& t) { testsupport::writeFile(t.release_ + "/files.txt", "lua/a.lua|ffff\n"); }, "has no size"},
        {"repeated local path",
         [](Update& t) {
             testsupport::writeFile(t.data() + "/files.txt", "lua/a.lua|1|1\nlua/a.lua|1|1\n");
         },
         "the local manifest is damaged (line 2 repeats the path lua/a.lua)"},
        {"plain http content from elsewhere",  // refused before any request goes out
         [](Update& t) { t.setControl("1.0.0.2", "http://content.example"); },
         "files.txt : refused: plain http is allowed only from a loopback address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data());
        writeExtracted(kLocal, "1.0.0.1");
        writeRelease(release_, kServer, "1.0.0.2");
        setControl("1.0.0.2");
        AppConst::setHotUpdateUrl(server_.url("/update_control.txt"));
        log_.clear();
        c.arrange(*this);
        const std::string manifestBefore = dataFile("files.txt");
        auto& hot = boot();
        ASSERT_TRUE(runToGame());
        EXPECT_TRUE(log_.containsSubstring(c.logged));
        EXPECT_EQ(hot.curHotUpdateNum, 0);
        EXPECT_EQ(dataFile("files.txt"), manifestBefore);
        EXPECT_EQ(dataFile("lua/a.lua"), "a");
    }
}

TEST_F(Update, AFailedDownloadPromptsAndTheRetryResumesWithoutRefetching) {
    struct Fault {
        const char* name;
        std::function<void(HttpResponse&)> apply;
        const char* logged;
    } faults[] = {
        {"500", [](HttpResponse& r) { r.status = 500; }, "HTTP/1.1 500 Internal Server Error"},
        {"dropped", [](HttpResponse& r) { r.cutBody = true; }, "Transferred a partial file"},
        {"wrong digest", [](HttpResponse& r) { r.body = "X2"; }, "the downloaded file's MD5"},
        {"longer than declared", [](HttpResponse& r) { r.body = "B2 and more"; },
         "lua/b.lua: the response is longer than the 2 bytes allowed (the manifest declares 2)"},
        {"stalled", [](HttpResponse& r) { r.midBodyPause = 5s; }, "Timeout was reached"},
    };
    for (int parallel : {1, 4}) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(fault.name) + " with " + std::to_string(parallel));
            std::filesystem::remove_all(data());
            writeExtracted(kLocal, "1.0.0.1");
            log_.clear();
            const auto requestsBefore = server_.requests().size();
            int calls = 0;
            server_.route("GET", "/content/lua/b.lua", [&](const HttpRequest&) {
                HttpResponse r = HttpResponse::text("B2");
                if (calls++ == 0) fault.apply(r);
                return r;
            });
            auto& hot = boot([&](CHotUpdate& h) {
                h.settings.parallelDownloads = parallel;
                h.settings.lowSpeedBytesPerSecond = 100000;
                h.settings.lowSpeedSeconds = 1;
            });
            ASSERT_TRUE(waitForPrompt(hot));
            EXPECT_EQ(hot.view().popType, PopPanelType::DownloadError);
            EXPECT_EQ(hot.view().popMessage, "Downloading file error, please check the network and try again");
            EXPECT_TRUE(log_.containsSubstring(fault.logged));
            EXPECT_EQ(hot.curState, CHotUpdate::HUS_正在热更新);
            EXPECT_LT(hot.curHotUpdateNum, 4);
            EXPECT_EQ(dataFile("lua/a.lua"), "a");  // nothing new runs under the old manifest
            frames(10);
            EXPECT_FALSE(app_->activeSelf());

            hot.OnRetryClick();
            ASSERT_TRUE(runToGame());
            EXPECT_EQ(dataFile("lua/b.lua"), "B2");
            EXPECT_EQ(dataFile("lua/a.lua"), "A2");
            EXPECT_EQ(hot.curHotUpdateNum, 4);
            size_t aRequests = 0, bRequests = 0;
            auto all = server_.requests();
            for (size_t i = requestsBefore; i < all.size(); ++i) {
                aRequests += all[i].path == "/content/lua/a.lua";
                bRequests += all[i].path == "/content/lua/b.lua";
            }
            EXPECT_EQ(aRequests, 1u);
            EXPECT_EQ(bRequests, 2u);
        }
    }
}

// A download that is running when another fails is kept, so the retry does not fetch it again.
TEST_F(Update, ADownloadRunningWhenAnotherFailsIsKept) {
    server_.route("GET", "/content/lua/a.lua", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("A2");
        r.delay = 300ms;
        return r;
    });
    int calls = 0;
    server_.route("GET", "/content/lua/b.lua", [&](const HttpRequest&) {
        return HttpResponse::text(calls++ == 0 ? "tampered" : "B2");
    });
    auto& hot = boot([](CHotUpdate& h) { h.settings.parallelDownloads = 4; });
    ASSERT_TRUE(waitForPrompt(hot));
    EXPECT_EQ(hot.view().popType, PopPanelType::DownloadError);
    hot.OnRetryClick();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(dataFile("lua/a.lua"), "A2");
    EXPECT_EQ(requestsFor("/content/lua/a.lua"), 1u);
    EXPECT_EQ(requestsFor("/content/lua/b.lua"), 2u);
}

// A manifest with a refused path cannot be followed, wherever the path stands in it: nothing is
// fetched and the game starts with the local content.
TEST_F(Update, ARefusedServerPathStartsTheGameWithTheLocalContentBeforeAnyDownload) {
    testsupport::writeFile(release_ + "/files.txt", "lua/a.lua|" + engine::md5Hex("A2") + "|2\n../../escape.lua|" +
                                                        engine::md5Hex("x") + "|1\n");
    testsupport::writeFile(dir_ / "escape.lua", "x");
    auto& hot = boot([](CHotUpdate& h) { h.settings.parallelDownloads = 1; });
    ASSERT_TRUE(runToGame());
    EXPECT_FALSE(hot.view().popVisible);
    EXPECT_TRUE(log_.containsSubstring("server manifest path \"../../escape.lua\" refused: the path contains \"..\"; "
                                       "the game starts with the local content"));
    EXPECT_EQ(requestsFor("/content/lua/a.lua"), 0u);
    EXPECT_EQ(requestsFor("/escape.lua"), 0u);
    EXPECT_EQ(dataFile("lua/a.lua"), "a");
    EXPECT_EQ(dataFile("version.txt"), "1.0.0.1");
}

// A peer that sends without end or trickles for ever meets a size limit or a time limit: the
// control file and the manifest then count as failed requests (the game starts with the local
// content) and a content file as a failed download (the retry prompt), with memory bounded.
TEST_F(Update, HostilePeersEndInTheFailurePathWithBoundedMemory) {
    auto endless = [](std::string body) {
        return [body](const HttpRequest&) {
            HttpResponse r = HttpResponse::text(body);
            r.repeatBodyBytes = std::uint64_t(1) << 30;
            return r;
        };
    };
    // 25 bytes a second, above the low-speed limit, for ever; a content file's own bytes are
    // few, so they come slower still.
    auto trickle = [](std::string body, std::chrono::milliseconds pause = 40ms) {
        return [body, pause](const HttpRequest&) {
            HttpResponse r = HttpResponse::text(body);
            if (pause == 40ms) r.repeatBodyBytes = std::uint64_t(1) << 30;
            r.trickle = pause;
            return r;
        };
    };
    struct Case {
        const char* name;
        const char* path;
        HttpTestServer::Handler handler;
        bool prompts;
        const char* logged;
    } cases[] = {
        {"endless control file", "/update_control.txt", endless("1.0.0.2\n"), false,
         "request update_control.txt : the response is longer than the 65536 bytes allowed"},
        {"trickled control file", "/update_control.txt", trickle("1.0.0.2\n"), false,
         "request update_control.txt : Timeout was reached"},
        {"endless manifest", "/content/files.txt", endless("lua/a.lua|x|1\n"), false,
         "files.txt : the response is longer than the 65536 bytes allowed"},
        {"trickled manifest", "/content/files.txt", trickle("lua/a.lua|x|1\n"), false,
         "files.txt : Timeout was reached"},
        {"endless content file", "/content/lua/b.lua", endless("B2"), true,
         "lua/b.lua: the response is longer than the 2 bytes allowed"},
        {"trickled content file", "/content/lua/b.lua", trickle("B2", 1500ms), true, "Timeout was reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data());
        writeExtracted(kLocal, "1.0.0.1");
        setControl("1.0.0.2");
        server_.route("GET", "/content/files.txt", [this](const HttpRequest&) {
            return HttpResponse::text(testsupport::readFile(release_ + "/files.txt"));
        });
        server_.route("GET", "/content/lua/b.lua", [](const HttpRequest&) { return HttpResponse::text("B2"); });
        server_.route("GET", c.path, c.handler);
        log_.clear();
        const auto sentBefore = server_.bodyBytesSent();
        auto& hot = boot([](CHotUpdate& h) {
            h.settings.controlTimeoutSeconds = 1;
            h.settings.contentTimeoutSeconds = 1;
            h.settings.maxControlFileBytes = 65536;
        });
        ASSERT_TRUE(framesUntil([&] { return hot.view().popVisible || app_->activeSelf(); }, 10s));
        EXPECT_EQ(hot.view().popVisible, c.prompts);
        if (c.prompts) {
            EXPECT_EQ(hot.view().popType, PopPanelType::DownloadError);
        }
        EXPECT_TRUE(log_.containsSubstring(c.logged));
        EXPECT_LT(server_.bodyBytesSent() - sentBefore, std::uint64_t(64) << 20);
        EXPECT_EQ(dataFile("lua/b.lua"), "b");
        EXPECT_EQ(dataFile("version.txt"), "1.0.0.1");
    }
}

// Failing to write a download is the device's problem, not the network's: the storage prompt,
// with the cause in the log; its retry resumes once there is room.
TEST_F(Update, AFullDiskDuringADownloadGivesTheStoragePromptAndItsCause) {
    Files server = kServer;
    server["lua/big.lua"] = std::string(1 << 20, 'g');
    writeRelease(release_, server, "1.0.0.2");
    struct FileSizeLimit {
        FileSizeLimit() {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
            rlimit limit = saved;
            limit.rlim_cur = 256 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~FileSizeLimit() { lift(); }
        void lift() {
            if (lifted) return;
            lifted = true;
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
        }
        rlimit saved{};
        void (*previousHandler)(int) = nullptr;
        bool lifted = false;
    };
    FileSizeLimit full;
    auto& hot = boot();
    ASSERT_TRUE(waitForPrompt(hot));
    EXPECT_EQ(hot.view().popType, PopPanelType::NoDiskSpace);
    EXPECT_TRUE(log_.containsSubstring("cannot stage lua/big.lua: cannot write "));
    EXPECT_TRUE(log_.containsSubstring("File too large"));
    full.lift();
    hot.OnRetryClick();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(dataFile("lua/big.lua"), server["lua/big.lua"]);
    EXPECT_EQ(dataFile("version.txt"), "1.0.0.2\r");
}

TEST_F(Update, TooLittleDiskSpacePromptsBeforeAnyDownload) {
    uint64_t free = 5;
    auto& hot = boot([&](CHotUpdate& h) { h.settings.freeSpace = [&](const std::string&) { return free; }; });
    ASSERT_TRUE(waitForPrompt(hot));
    EXPECT_EQ(hot.view().popType, PopPanelType::NoDiskSpace);
    EXPECT_EQ(hot.view().popMessage, "Not enough storage space for the update, please free some space and try again");
    EXPECT_TRUE(log_.containsSubstring("the update needs 9 bytes, 5 are free"));
    EXPECT_EQ(requestsFor("/content/lua/a.lua"), 0u);
    hot.OnRetryClick();  // still too little: the prompt comes back
    EXPECT_TRUE(hot.view().popVisible);
    free = 1 << 20;
    hot.OnRetryClick();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(dataFile("lua/c.lua"), "C2");
}

TEST_F(Update, StagedFilesOfAnEarlierStartAreReusedWhenTheirDigestStillMatches) {
    testsupport::writeFile(CHotUpdate::StagingPath() + "lua/b.lua", "B2");        // still valid
    testsupport::writeFile(CHotUpdate::StagingPath() + "lua/c.lua", "C-old");     // stale
    testsupport::writeFile(CHotUpdate::StagingPath() + "lua/gone.lua", "gone");   // no longer listed
    boot();
    ASSERT_TRUE(runToGame());
    EXPECT_EQ(requestsFor("/content/lua/b.lua"), 0u);
    EXPECT_EQ(requestsFor("/content/lua/c.lua"), 1u);
    EXPECT_EQ(dataFile("lua/b.lua"), "B2");
    EXPECT_EQ(dataFile("lua/c.lua"), "C2");
    EXPECT_FALSE(dataHas("lua/gone.lua"));
}

// Killed while the update was being stored: the commit record says every file was staged, so the
// next start moves the rest into place and stores the manifest and version before anything reads
// them. A damaged record is dropped and the update runs again as usual.
TEST_F(Update, AnUpdateCutShortWhileBeingStoredIsFinishedAtTheNextStart) {
    const std::string serverManifest = testsupport::readFile(release_ + "/files.txt") + "\n";
    testsupport::writeFile(CHotUpdate::StagingPath() + "lua/a.lua", "A2");
    testsupport::writeFile(CHotUpdate::StagingPath() + "new dir/e f#1.lua", "new");
    testsupport::writeFile(data() + "/lua/b.lua", "B2");  // moved before the kill
    testsupport::writeFile(data() + "/lua/c.lua", "C2");
    testsupport::writeFile(CHotUpdate::CommitRecordPath(), "1.0.0.2\r\n" + serverManifest);
    boot();
    ASSERT_TRUE(runToGame());
    EXPECT_TRUE(log_.contains(LL::Info, "finished storing the update to 1.0.0.2\r"));
    EXPECT_EQ(dataFile("version.txt"), "1.0.0.2\r");
    EXPECT_EQ(dataFile("files.txt"), serverManifest);
    EXPECT_EQ(dataFile("lua/a.lua"), "A2");
    EXPECT_EQ(dataFile("new dir/e f#1.lua"), "new");
    EXPECT_FALSE(dataHas("update-commit.txt"));
    EXPECT_FALSE(std::filesystem::exists(CHotUpdate::StagingPath()));
    EXPECT_EQ(requestsFor("/content/files.txt"), 0u);  // the versions are equal now

    std::filesystem::remove_all(data());
    writeExtracted(kLocal, "1.0.0.1");
    testsupport::writeFile(CHotUpdate::CommitRecordPath(), "no line end");
    log_.clear();
    boot();
    ASSERT_TRUE(runToGame());
    EXPECT_TRUE(log_.containsSubstring("cannot finish storing the interrupted update: the record "));
    EXPECT_FALSE(dataHas("update-commit.txt"));
    EXPECT_EQ(dataFile("version.txt"), "1.0.0.2\r");
    EXPECT_EQ(dataFile("lua/a.lua"), "A2");
}

TEST_F(Update, ASignedManifestIsRequiredOnceAKeyIsSet) {
    struct Case {
        const char* name;
        std::function<void(Update&)> arrange;
        bool updates;
    } cases[] = {
        {"signed", [](Update& t) { writeRelease(t.release_, kServer, "1.0.0.2", testkeys::kPrivateKey); }, true},
        {"unsigned", [](Update& t) { writeRelease(t.release_, kServer, "1.0.0.2"); }, false},
        {"tampered",
         [](Update& t) {
             writeRelease(t.release_, kServer, "1.0.0.2", testkeys::kPrivateKey);
             testsupport::writeFile(t.release_ + "/lua/evil.lua", "evil");
             testsupport::writeFile(t.release_ + "/files.txt", testsupport::readFile(t.release_ + "/files.txt") +
                                                                   "lua/evil.lua|" + engine::md5Hex("evil") + "|4\n");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data());
        writeExtracted(kLocal, "1.0.0.1");
        log_.clear();
        c.arrange(*this);
        boot([](CHotUpdate& h) { h.settings.manifestPublicKey = testkeys::kPublicKey; });
        ASSERT_TRUE(runToGame());
        EXPECT_EQ(dataFile("lua/a.lua"), c.updates ? "A2" : "a");
        EXPECT_FALSE(dataHas("lua/evil.lua"));
        if (!c.updates) {
            EXPECT_TRUE(log_.containsSubstring("files.txt.sig : "));
        }
    }
}

TEST_F(Update, TheScreenWidgetsShowTheViewAndThePopPanelButtonActsOnThePrompt) {
    uint64_t free = 0;
    auto& hot = boot([&](CHotUpdate& h) { h.settings.freeSpace = [&](const std::string&) { return free; }; }, true);
    ASSERT_TRUE(waitForPrompt(hot));
    frames();
    ASSERT_TRUE(hot.popPanel_root && hot.popPanel_content && hot.popPanel_btn1 && hot.progressBar && hot.progressTxt);
    EXPECT_TRUE(hot.popPanel_root->activeSelf());
    EXPECT_EQ(hot.popPanel_content->text(), hot.view().popMessage);
    EXPECT_EQ(hot.progressTxt->text(), "Update(0.00M/0.00M)");
    EXPECT_FLOAT_EQ(hot.progressBar->maxValue(), 4);
    ASSERT_TRUE(hot.img_gameName->sprite());
    EXPECT_EQ(hot.img_gameName->sprite()->texture(), hot.gameNames[hot.view().logoIndex]);
    EXPECT_FALSE(hot.tips->gameObject()->activeSelf());  // hidden when the extraction ended

    free = 1 << 20;
    hot.popPanel_btn1->press();  // the retry action
    frames();
    EXPECT_FALSE(hot.popPanel_root->activeSelf());
    ASSERT_TRUE(runToGame());
    frames();
    EXPECT_EQ(hot.progressTxt->text(), "Finished Hotupdate");
    EXPECT_FALSE(hot.progressBar->gameObject()->activeSelf());
    EXPECT_EQ(dataFile("lua/a.lua"), "A2");
}

}  // namespace
}  // namespace quillmoor::testing
