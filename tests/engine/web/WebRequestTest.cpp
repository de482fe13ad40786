/*
 * Runs WebRequest and WebRequestQueue against a small HTTP server inside the test process, whose
 * routes can delay, cut, drop or repeat a response. A test registers its routes, creates a
 * request, sets its limits, target file or queue, and then calls send(). The transfer runs in the
 * background while the test polls isDone(), and the results are read once that turns true.
 * Transfers belong to one shared WebClient, so tests of cancelling wait for its count of active
 * transfers to reach zero. Several tests depend on timing: the server's delay and the client's
 * limit are set well apart so that the outcome shows which one ended the transfer.
 */
#include "engine/web/WebRequest.h"

#include "engine/web/WebClient.h"
#include "support/HttpTestServer.h"
#include "support/LoopbackPort.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

using namespace engine;
using namespace std::chrono_literals;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using testsupport::TempDir;

namespace {

// Polls like a waiting routine does, once a "frame", with a generous limit.
bool waitDone(const WebRequest& request, std::chrono::milliseconds limit = 10s) {
    // Uses the steady clock, so a change of the system time can neither cut the wait short nor
    // stretch it. A request that never ends gives false and fails the caller's assertion instead
    // of hanging the test program.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.isDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

}  // namespace

TEST(WebRequest, GetDeliversBytesAndTextWithoutByteOrderMark) {
    HttpTestServer server;
    // The explicit length keeps the zero byte inside the body: 3 bytes of byte order mark, 7 of
    // digits and dots, 2 of line break, the zero and the z make 14. text() drops the mark and
    // leaves 11, while bytes() keeps all 14.
    server.route("GET", "/cfg", [](const HttpRequest&) {
        return HttpResponse::text(
            std::string("\xEF\xBB\xBF"
                        "1.0.0.1\r\n\0z",
                        14));
    });
    // The route is registered without the query, yet the server must record the target with it:
    // the query is sent, but plays no part in choosing the route.
    auto request = WebRequest::get(server.url("/cfg?x=1"));
    EXPECT_FALSE(request->isDone());
    request->send();
    ASSERT_TRUE(waitDone(*request));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->bytes(), std::string("\xEF\xBB\xBF"
                                            "1.0.0.1\r\n\0z",
                                            14));
    EXPECT_EQ(request->text(), std::string("1.0.0.1\r\n\0z", 11));
    EXPECT_EQ(request->downloadedBytes(), 14u);
    EXPECT_EQ(request->progress(), 1.0f);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/cfg?x=1");
    EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST(WebRequest, HttpErrorStatusGivesTheStatusLineAndKeepsTheBody) {
    HttpTestServer server;
    server.route("GET", "/teapot", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("short and stout", 418);
        r.reason = "I'm a teapot";
        return r;
    });
    // No route is registered for this path, so the server answers 404 by itself. An HTTP error
    // counts as a failed request, but the response code and body stay readable, as the teapot
    // shows.
    auto missing = WebRequest::get(server.url("/nothing"));
    auto teapot = WebRequest::get(server.url("/teapot"));
    missing->send();
    teapot->send();
    ASSERT_TRUE(waitDone(*missing));
    ASSERT_TRUE(waitDone(*teapot));
    EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing->responseCode(), 404);
    EXPECT_EQ(teapot->error(), "HTTP/1.1 418 I'm a teapot");
    EXPECT_EQ(teapot->text(), "short and stout");
}

TEST(WebRequest, TransportFailuresGiveTheTransferErrorText) {
    HttpTestServer server;
    server.route("GET", "/cut", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text(std::string(1000, 'x'));
        r.cutBody = true;
        return r;
    });
    server.route("GET", "/drop", [](const HttpRequest&) {
        HttpResponse r;
        r.drop = true;
        return r;
    });
    server.route("GET", "/slow", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("late");
        r.delay = 5s;
        return r;
    });
    struct Case {
        std::string url;
        std::string error;
        long code;  // a status line arrived before the failure, or not
    };
    // The expected texts are curl's own descriptions of its error codes. Only the cut response has
    // a code, 200, since its headers arrived before the connection ended; the others fail before
    // any status line.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/", "Couldn't connect to server", 0},
        {server.url("/cut"), "Transferred a partial file", 200},
        {server.url("/drop"), "Server returned nothing (no headers, no data)", 0},
        {server.url("/slow"), "Timeout was reached", 0},
        {"gopher://127.0.0.1/", "Unsupported protocol", 0},
    };
    // The list keeps the requests alive, because destroying one cancels its transfer. All are sent
    // before the first wait, so they run side by side. The limit of 1 second is well short of the
    // 5 seconds /slow takes.
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (auto& c : cases) {
        requests.push_back(WebRequest::get(c.url));
        requests.back()->setTimeout(1);
        requests.back()->send();
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        ASSERT_TRUE(waitDone(*requests[i])) << cases[i].url;
        EXPECT_EQ(requests[i]->error(), cases[i].error) << cases[i].url;
        EXPECT_EQ(requests[i]->responseCode(), cases[i].code) << cases[i].url;
    }
}

TEST(WebRequest, LowSpeedLimitEndsATransferThatStalls) {
    HttpTestServer server;
    server.route("GET", "/stall", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text(std::string(1000, 'x'));
        // The server sends half the body and then pauses, so the speed falls to zero in the middle
        // of the transfer, after the headers have arrived.
        r.midBodyPause = 5s;
        return r;
    });
    auto stalled = WebRequest::get(server.url("/stall"));
    stalled->setLowSpeedLimit(100000, 1);  // far above what half a kilobyte a second gives
    stalled->setConnectTimeout(5);
    stalled->send();
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitDone(*stalled));
    EXPECT_EQ(stalled->error(), "Timeout was reached");
    // Low speed and a total time limit give the same error text, so the elapsed time matters:
    // under 4 seconds means the transfer ended during the 5-second pause.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

// A peer that trickles a few bytes a second passes every low-speed check; only the total limit
// ends it.
TEST(WebRequest, TotalTimeLimitEndsATransferThatTrickles) {
    HttpTestServer server;
    server.route("GET", "/trickle", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("x");
        r.repeatBodyBytes = 1 << 20;
        r.trickle = 20ms;
        return r;
    });
    auto trickled = WebRequest::get(server.url("/trickle"));
    // The low-speed rule needs 30 seconds below 16 bytes a second before it acts. With the end
    // required within 4 seconds, the timeout can come only from the 1-second total limit set next.
    trickled->setLowSpeedLimit(16, 30);
    trickled->setTimeout(1);
    trickled->send();
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitDone(*trickled));
    EXPECT_EQ(trickled->error(), "Timeout was reached");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
}

// The limit holds whether the length is announced or the body simply never ends; a body of
// exactly the limit is whole.
TEST(WebRequest, ABodyLongerThanTheLimitFailsBeforeItIsKept) {
    HttpTestServer server;
    server.route("GET", "/announced", [](const HttpRequest&) { return HttpResponse::text(std::string(1000, 'a')); });
    server.route("GET", "/exact", [](const HttpRequest&) { return HttpResponse::text(std::string(100, 'e')); });
    server.route("GET", "/endless", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("endless");
        r.repeatBodyBytes = std::uint64_t(256) << 20;  // far more than a bounded client keeps
        return r;
    });
    TempDir dir;
    // Each body is fetched once into memory and once into a file, as the two targets must obey the
    // same limit. An empty error marks the cases that should succeed, and the checks below branch
    // on its first character.
    struct Case {
        const char* path;
        bool toFile;
        const char* error;
    } cases[] = {
        {"/announced", false, "the response is longer than the 100 bytes allowed"},
        {"/announced", true, "the response is longer than the 100 bytes allowed"},
        {"/endless", false, "the response is longer than the 100 bytes allowed"},
        {"/endless", true, "the response is longer than the 100 bytes allowed"},
        {"/exact", false, ""},
        {"/exact", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.toFile ? " to a file" : " in memory"));
        // The server's counter runs on through all cases, so only the difference belongs to this
        // request. Cases also share one file name; removing the file first ties the existence
        // check to this run.
        const auto before = server.bodyBytesSent();
        const std::string file = (dir.path() / "body").string();
        std::filesystem::remove(file);
        auto request = WebRequest::get(server.url(c.path));
        request->setMaxBytes(100);
        if (c.toFile) request->setBodyFile(file);
        request->send();
        ASSERT_TRUE(waitDone(*request));
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->tooLong(), *c.error != 0);
        // The file may exist only if one was asked for and the body was within the limit; a body
        // that is too long leaves no partial file.
        EXPECT_EQ(std::filesystem::exists(file), c.toFile && *c.error == 0);
        if (*c.error) {
            // In memory too, the part received before the limit struck is given up. The endless
            // body would be 256 MiB, so the bound of 64 MiB below shows that the transfer was
            // stopped and not merely discarded.
            EXPECT_EQ(request->bytes(), "");
            // Stopped early: what the peer managed to send is socket buffers, not the whole body.
            EXPECT_LT(server.bodyBytesSent() - before, std::uint64_t(64) << 20);
        } else {
            EXPECT_EQ(c.toFile ? testsupport::readFile(file) : request->bytes(), std::string(100, 'e'));
        }
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // they reserve vast address space
// An endless body with no size limit under an address-space limit; the exit status says whether
// the request failed with the out-of-memory error.
[[noreturn]] void fetchEndlessBodyWithLittleMemory() {
    // The first field of statm is the size of the process's address space in pages. The limit is
    // that size plus 512 MiB: 100000 pages of 4096 bytes would give 409600000 + 536870912 =
    // 946470912 bytes. What is already mapped therefore still fits, but an 8 GiB body cannot.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit{};
    limit.rlim_cur = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (rlim_t(512) << 20);
    limit.rlim_max = RLIM_INFINITY;
    ::setrlimit(RLIMIT_AS, &limit);
    HttpTestServer server;
    server.route("GET", "/endless", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("endless");
        r.repeatBodyBytes = std::uint64_t(8) << 30;
        return r;
    });
    auto request = WebRequest::get(server.url("/endless"));
    request->send();
    const bool done = waitDone(*request, 60s);
    // Leaves at once, without running destructors or exit handlers, so the child does not wait for
    // a server that still has gigabytes to send. The status is all that the parent test sees.
    std::_Exit(done && request->error() == "the response cannot be kept in memory" ? 0 : 1);
}

// Running out of memory inside the body callback fails that request; nothing is thrown through
// curl's C frames (which would end the process).
TEST(WebRequest, RunningOutOfMemoryForABodyFailsTheRequestAndNotTheProcess) {
    // The threadsafe style starts the test program afresh for the child instead of just forking
    // it, which matters because earlier tests may have left client threads running. The child also
    // keeps the lowered memory limit away from the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fetchEndlessBodyWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(WebRequest, ABodyFileHoldsTheBodyAndOnlyASuccessfulOne) {
    HttpTestServer server;
    const std::string big(3 << 20, 'b');
    server.route("GET", "/big", [&](const HttpRequest&) { return HttpResponse::text(big); });
    server.route("GET", "/empty", [](const HttpRequest&) { return HttpResponse::text(""); });
    server.route("GET", "/missing", [](const HttpRequest&) { return HttpResponse::text("not here", 404); });
    server.route("GET", "/cut", [&](const HttpRequest&) {
        HttpResponse r = HttpResponse::text(big);
        r.cutBody = true;
        return r;
    });
    TempDir dir;
    // The last case names a folder that does not exist, so the file cannot be created. Its error
    // is matched by its beginning only, and bodyFileFailed() tells this local failure apart from
    // those of the server or the connection.
    struct Case {
        const char* path;
        std::string file;
        const char* error;
        bool fileFailed;
    } cases[] = {
        {"/big", "body", "", false},
        {"/empty", "body", "", false},
        {"/missing", "body", "HTTP/1.1 404 Not Found", false},
        {"/cut", "body", "Transferred a partial file", false},
        {"/big", "no such folder/body", "cannot create", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (" into " + c.file));
        const auto file = dir.path() / c.file;
        std::filesystem::remove(file);
        auto request = WebRequest::get(server.url(c.path));
        request->setBodyFile(file.string());
        request->send();
        ASSERT_TRUE(waitDone(*request));
        EXPECT_THAT(request->error(), ::testing::StartsWith(c.error));
        EXPECT_EQ(request->bodyFileFailed(), c.fileFailed);
        // Holds for successful requests as well: with a body file set, the body goes to the file
        // and is not also kept in memory.
        EXPECT_EQ(request->bytes(), "");
        if (*c.error) {
            EXPECT_FALSE(std::filesystem::exists(file));
        } else {
            // An empty body still creates its file, with nothing in it, so a caller can rely on
            // the file being there after success. downloadedBytes() counts what went to the file.
            EXPECT_EQ(testsupport::readFile(file), c.path == std::string("/big") ? big : "");
            EXPECT_EQ(request->downloadedBytes(), c.path == std::string("/big") ? big.size() : 0u);
        }
    }
}

// The partial file of a cut-off download is gone by the moment the request says it is done:
// watched without a pause, as often as a few rounds allow.
TEST(WebRequest, AFailedDownloadsFileIsGoneWhenTheRequestIsDone) {
    HttpTestServer server;
    server.route("GET", "/cut", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text(std::string(64 << 10, 'c'));
        r.cutBody = true;
        return r;
    });
    TempDir dir;
    const auto file = dir.path() / "body";
    for (int round = 0; round < 40; ++round) {
        auto request = WebRequest::get(server.url("/cut"));
        request->setBodyFile(file.string());
        request->send();
        // Spins without the sleep that waitDone() has. A file removed shortly after isDone()
        // turned true would be gone by the time a 2 ms sleep ended, and the fault would pass
        // unseen.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!request->isDone()) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        ASSERT_THAT(request->error(), ::testing::StartsWith("Transferred a partial file"));
        ASSERT_FALSE(std::filesystem::exists(file)) << "round " << round;
    }
}

TEST(WebRequest, PostSendsTheBodyWithItsLengthAndTheContentTypeRules) {
    HttpTestServer server;
    server.route("POST", "/event", [](const HttpRequest& r) { return HttpResponse::text("got " + r.body); });
    // The Chinese character takes three bytes in UTF-8, so the body has 14 bytes but 12
    // characters; Content-Length must give 14.
    const std::string json = "{\"name\":\"\xE4\xB8\xAD\"}";
    const std::string big(300000, 'b');  // large enough that a client might chunk or wait for 100
    auto plain = WebRequest::post(server.url("/event"), json, {{"X-Token", "abc"}});
    // The header name is in lower case on purpose: the caller's type must replace the default form
    // type however the name is spelled.
    auto typed = WebRequest::post(server.url("/event"), big, {{"content-type", "application/json"}});
    auto empty = WebRequest::post(server.url("/event"), "");
    for (auto* r : {&plain, &typed, &empty}) (*r)->send();
    for (auto* r : {&plain, &typed, &empty}) ASSERT_TRUE(waitDone(**r));
    EXPECT_EQ(plain->text(), "got " + json);
    EXPECT_EQ(empty->error(), "");

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // The three requests run at the same time and may arrive in any order. Their body sizes, 14,
    // 300000 and 0, differ, so the size serves as the key to tell them apart.
    std::map<size_t, HttpRequest> bySize;
    for (auto& r : seen) bySize[r.body.size()] = r;
    const HttpRequest& p = bySize.at(json.size());
    const HttpRequest& t = bySize.at(big.size());
    const HttpRequest& e = bySize.at(0);
    EXPECT_EQ(p.method, "POST");
    EXPECT_EQ(p.body, json);
    EXPECT_EQ(p.header("Content-Length"), std::to_string(json.size()));
    EXPECT_EQ(p.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(p.header("X-Token"), "abc");
    EXPECT_EQ(t.body, big);
    EXPECT_EQ(t.header("Content-Type"), "application/json");
    EXPECT_EQ(e.header("Content-Length"), "0");
    for (auto& r : seen) {
        EXPECT_FALSE(r.hasHeader("Transfer-Encoding"));
        EXPECT_FALSE(r.hasHeader("Expect"));
        // The replaced default must not go out beside the caller's type.
        int contentTypes = 0;
        // Counts both spellings, since the server keeps header names as they were sent and a
        // lookup by name would not reveal a second one.
        for (auto& h : r.headers) contentTypes += h.first == "Content-Type" || h.first == "content-type";
        EXPECT_EQ(contentTypes, 1);
    }
}

TEST(WebRequest, FileUrlsReadTheLocalDisk) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "content/files.txt", "a.lua|0123|4\n");
    auto found = WebRequest::get("file://" + (dir / "content/files.txt").string());
    auto missing = WebRequest::get("file://" + (dir / "content/none.txt").string());
    found->send();
    missing->send();
    ASSERT_TRUE(waitDone(*found));
    ASSERT_TRUE(waitDone(*missing));
    EXPECT_EQ(found->error(), "");
    EXPECT_EQ(found->text(), "a.lua|0123|4\n");
    EXPECT_EQ(missing->error(), "Couldn't read a file:// file");

    // The same file was read successfully above, so the refusal here can come only from the list
    // of allowed schemes, which has to be set before send().
    auto refused = WebRequest::get("file://" + (dir / "content/files.txt").string());
    refused->setAllowedSchemes({"http", "https"});
    refused->send();
    ASSERT_TRUE(waitDone(*refused));
    EXPECT_EQ(refused->error(), "Unsupported protocol");
}

TEST(WebRequest, RedirectsAreFollowedUpToALimitAndNeverToFiles) {
    HttpTestServer server;
    // Builds a handler that answers 302 to a fixed target. The target is captured by value because
    // the handler runs long after this call has returned.
    auto redirect = [](std::string to) {
        return [to](const HttpRequest&) {
            HttpResponse r;
            r.status = 302;
            r.headers.emplace_back("Location", to);
            return r;
        };
    };
    server.route("GET", "/final", [](const HttpRequest&) { return HttpResponse::text("arrived"); });
    // Each /rN leads to the one below it and /r0 to /final, so /rN takes N + 1 hops: /r4 needs
    // five and arrives, /r6 needs seven and passes the limit.
    server.route("GET", "/r0", redirect("/final"));
    for (int i = 1; i <= 6; ++i)
        server.route("GET", "/r" + std::to_string(i), redirect("/r" + std::to_string(i - 1)));
    // A file URL is accepted when the caller asks for it directly, but a server must not be able
    // to send a request to the local disk.
    server.route("GET", "/tofile", redirect("file:///etc/hostname"));

    auto five = WebRequest::get(server.url("/r4"));  // five hops
    auto seven = WebRequest::get(server.url("/r6"));
    auto toFile = WebRequest::get(server.url("/tofile"));
    for (auto* r : {&five, &seven, &toFile}) (*r)->send();
    for (auto* r : {&five, &seven, &toFile}) ASSERT_TRUE(waitDone(**r));
    EXPECT_EQ(five->error(), "");
    EXPECT_EQ(five->text(), "arrived");
    EXPECT_EQ(seven->error(), "Number of redirects hit maximum amount");
    EXPECT_EQ(toFile->error(), "Unsupported protocol");
}

TEST(WebRequest, ProgressFollowsTheBodyWhileItArrives) {
    HttpTestServer server;
    const std::string body(200000, 'p');
    server.route("GET", "/paused", [&](const HttpRequest&) {
        HttpResponse r;
        r.body = body;
        r.midBodyPause = 400ms;
        return r;
    });
    auto request = WebRequest::get(server.url("/paused"));
    EXPECT_EQ(request->progress(), 0.0f);
    request->send();
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // Waits until the first 100000 of the 200000 bytes are in. The server then pauses for 400 ms,
    // and the three checks after the loop have to fall within that pause to see the transfer
    // standing at exactly one half.
    while (request->downloadedBytes() < body.size() / 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->downloadedBytes(), body.size() / 2);
    EXPECT_FLOAT_EQ(request->progress(), 0.5f);
    ASSERT_TRUE(waitDone(*request));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->bytes(), body);
    EXPECT_EQ(request->progress(), 1.0f);
}

TEST(WebRequest, AbortAndDestructionCancelARunningTransfer) {
    HttpTestServer server;
    server.route("GET", "/stall", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("never in time");
        r.delay = 30s;
        return r;
    });
    auto aborted = WebRequest::get(server.url("/stall"));
    aborted->send();
    auto dropped = WebRequest::get(server.url("/stall"));
    dropped->send();
    while (server.requests().size() < 2) std::this_thread::sleep_for(1ms);

    // Both transfers have reached the server by now, so this cancels a running one. abort() takes
    // effect for the caller at once: the checks follow without any wait.
    aborted->abort();
    EXPECT_TRUE(aborted->isDone());
    EXPECT_EQ(aborted->error(), "Request aborted");
    EXPECT_EQ(aborted->bytes(), "");
    // Gives up the last reference, which destroys the request and must cancel its transfer just as
    // abort() does.
    dropped.reset();

    // The client ends cancelled transfers on its own thread, so the count may take a moment to
    // fall. Reaching zero well within the server's 30-second delay shows they were cancelled and
    // did not run to their end.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (WebClient::shared().activeTransfers() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(WebClient::shared().activeTransfers(), 0u);

    // A request that was never sent can be aborted too and then counts as done, so code waiting
    // for it does not wait forever.
    auto unsent = WebRequest::get(server.url("/stall"));
    unsent->abort();
    EXPECT_TRUE(unsent->isDone());
}

TEST(WebRequest, RequestsCompleteInTheOrderTheServerAnswers) {
    HttpTestServer server;
    server.route("GET", "/slow", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("slow");
        r.delay = 300ms;
        return r;
    });
    server.route("GET", "/fast", [](const HttpRequest&) { return HttpResponse::text("fast"); });
    auto slow = WebRequest::get(server.url("/slow"));
    auto fast = WebRequest::get(server.url("/fast"));
    slow->send();
    fast->send();
    ASSERT_TRUE(waitDone(*fast));
    // The slow request was sent first and is still open, so requests without a queue do not wait
    // for each other. This check must run within the 300 ms delay.
    EXPECT_FALSE(slow->isDone());
    ASSERT_TRUE(waitDone(*slow));
    EXPECT_EQ(slow->text(), "slow");
    EXPECT_EQ(fast->text(), "fast");
}

TEST(WebRequest, FilesOfAServedFolderArriveByteExact) {
    testsupport::TempDir dir;
    std::string binary;
    // The values run from 0 to 250, with zero bytes and line breaks among them. As 251 is odd, the
    // pattern does not line up with power-of-two buffers: offset 4096 holds 80, not 0, so a
    // repeated or misplaced block would show.
    for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>(i % 251));
    testsupport::writeFile(dir / "lua/framework/luaMain.lua", binary);
    HttpTestServer server;
    server.serveDirectory("/res/", dir.path().string());
    // The query must not become part of the file name: the server has to find the file by the path
    // alone.
    auto found = WebRequest::get(server.url("/res/lua/framework/luaMain.lua?1700000000000"));
    auto missing = WebRequest::get(server.url("/res/lua/none.lua"));
    for (auto* r : {&found, &missing}) (*r)->send();
    for (auto* r : {&found, &missing}) ASSERT_TRUE(waitDone(**r));
    EXPECT_EQ(found->error(), "");
    EXPECT_EQ(found->bytes(), binary);
    EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
}

// A queue lets at most its limit of requests run; the worker starts the next as soon as one ends,
// whether or not anybody polls.
TEST(WebRequestQueue, RunsAtMostItsLimitAndStartsTheNextWhenOneEnds) {
    HttpTestServer server;
    // Handlers for different requests run at the same time, so the counters need the lock. It is
    // released during the sleep; held throughout, it would let one handler in at a time and most
    // would never pass 1.
    std::mutex mutex;
    int running = 0, most = 0;
    server.route("GET", "/slow", [&](const HttpRequest&) {
        {
            std::lock_guard lock(mutex);
            most = std::max(most, ++running);
        }
        std::this_thread::sleep_for(60ms);
        {
            std::lock_guard lock(mutex);
            --running;
        }
        return HttpResponse::text("ok");
    });
    WebRequestQueue queue(2);
    EXPECT_EQ(queue.maxRunning(), 2);
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 6; ++i) {
        auto request = WebRequest::get(server.url("/slow?" + std::to_string(i)));
        request->setQueue(queue);
        request->send();
        requests.push_back(request);
    }
    for (auto& request : requests) {
        ASSERT_TRUE(waitDone(*request));
        EXPECT_EQ(request->error(), "");
    }
    // Must be exactly 2: a higher value would break the limit, and 1 would mean that the queue
    // leaves a free place unused.
    EXPECT_EQ(most, 2);
    std::vector<std::string> order;
    for (const auto& request : server.requests()) order.push_back(request.target);
    // Two requests run at once and may reach the server in either order, so only the set of
    // targets is compared.
    EXPECT_THAT(order,
                ::testing::UnorderedElementsAre("/slow?0", "/slow?1", "/slow?2", "/slow?3", "/slow?4", "/slow?5"));
}

TEST(WebRequestQueue, AWaitingRequestCanBeAbortedAndNeverGoesOut) {
    HttpTestServer server;
    server.route("GET", "/stall", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("late");
        r.delay = 300ms;
        return r;
    });
    // With room for one, the first request holds the place for 300 ms while the other two wait,
    // which gives the test time to abort one and destroy the other.
    WebRequestQueue queue(1);
    auto first = WebRequest::get(server.url("/stall?first"));
    auto waiting = WebRequest::get(server.url("/stall?waiting"));
    auto dropped = WebRequest::get(server.url("/stall?dropped"));
    for (auto* request : {&first, &waiting, &dropped}) {
        (*request)->setQueue(queue);
        (*request)->send();
    }
    while (server.requests().empty()) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(first->isStarted());
    EXPECT_FALSE(waiting->isStarted());
    waiting->abort();
    EXPECT_EQ(waiting->error(), "Request aborted");
    dropped.reset();
    ASSERT_TRUE(waitDone(*first));
    EXPECT_EQ(first->text(), "late");

    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (WebClient::shared().activeTransfers() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(WebClient::shared().activeTransfers(), 0u);
    // Checked after the client has gone idle, when a waiting request would have had its turn. The
    // server has seen the first request alone, so neither of the others went out.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/stall?first");
}

// A request's time limit counts from its start, not from the time it waited in its queue.
TEST(WebRequestQueue, TimeLimitsCountFromTheStart) {
    HttpTestServer server;
    server.route("GET", "/slow", [](const HttpRequest&) {
        HttpResponse r = HttpResponse::text("slow");
        r.delay = 1500ms;
        return r;
    });
    server.route("GET", "/fast", [](const HttpRequest&) { return HttpResponse::text("fast"); });
    WebRequestQueue queue(1);
    auto slow = WebRequest::get(server.url("/slow"));
    auto fast = WebRequest::get(server.url("/fast"));
    // The fast request waits about 1.5 seconds for the slow one, longer than its own limit of 1
    // second. Were the limit counted from send(), it would time out before its turn came.
    fast->setTimeout(1);
    for (auto* request : {&slow, &fast}) {
        (*request)->setQueue(queue);
        (*request)->send();
    }
    ASSERT_TRUE(waitDone(*fast));
    // The queue runs one request at a time, so the fast one could not have finished unless the
    // slow one had ended first.
    EXPECT_TRUE(slow->isDone());
    EXPECT_EQ(fast->error(), "");
    EXPECT_EQ(fast->text(), "fast");
}
