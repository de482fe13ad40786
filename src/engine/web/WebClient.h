#pragma once
// The worker that runs every web request: one thread driving libcurl's multi interface. It is
// started on first use and stopped at exit, and it never touches the scene or Lua: it only
// fills in each request's transfer state, which the main thread polls.
#include "engine/web/WebRequest.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace detail {

struct WebTransfer;

// A WebRequestQueue as the worker sees it; only maxRunning is read on another thread.
struct WebQueueState {
    explicit WebQueueState(int limit) : maxRunning(limit) {}
    const int maxRunning;
    // Worker only.
    int running = 0;
    std::deque<std::shared_ptr<WebTransfer>> waiting;
};

inline constexpr std::uint64_t kNoByteLimit = ~std::uint64_t(0);

// Everything a transfer shares between the main thread and the worker.
struct WebTransfer {
    // Set on the main thread before the transfer starts, read-only afterwards.
    std::string url;
    WebRequest::Method method = WebRequest::Method::Get;
    std::string body;
    WebHeaders headers;
    long timeoutMs = 0;
    long connectTimeoutMs = 0;
    long lowSpeedBytes = 0;  // 0: no low-speed limit
    long lowSpeedSeconds = 0;
    std::uint64_t maxBytes = kNoByteLimit;
    std::string bodyFile;        // empty: the body is kept in bytes
    std::vector<std::string> allowedSchemes{"http", "https", "file"};
    bool verifyCertificates = true;
    std::shared_ptr<WebQueueState> queue;  // null: starts at once

    // Written by the worker while running, read by anyone.
    std::atomic<bool> started{false};
    std::atomic<std::uint64_t> downloaded{0};
    std::atomic<std::int64_t> expected{-1};
    std::atomic<bool> cancelled{false};

    // Written once, by finish(), before done is set; read only after done.
    std::atomic<bool> done{false};
    long responseCode = 0;
    std::string error;
    std::string bytes;
    enum class BodyFailure { None, TooLong, File };
    BodyFailure bodyFailure = BodyFailure::None;

    // Publishes the outcome unless another one (an abort) came first; thread-safe.
    bool finish(long code, std::string errorText, std::string received, BodyFailure failure = BodyFailure::None);

private:
    std::mutex finishMutex_;
};

}  // namespace detail

class WebClient {
public:
    static WebClient& shared();

    // Cancels what still runs (those requests finish with an error) and joins the worker.
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    void start(std::shared_ptr<detail::WebTransfer> transfer);
    // Tells the process-wide worker, if it runs, to look at cancelled transfers now.
    static void wakeShared();
    // Transfers started (or waiting in a queue) and not yet finished or cancelled.
    size_t activeTransfers() const { return active_.load(); }

private:
    WebClient();
    struct Running;
    void run();

    std::mutex mutex_;
    std::vector<std::shared_ptr<detail::WebTransfer>> pending_;
    bool stopping_ = false;
    std::atomic<size_t> active_{0};
    // Set when a transfer was cancelled, so that the worker also looks through the waiting ones.
    std::atomic<bool> cancelled_{false};
    void* multi_ = nullptr;  // CURLM*, kept out of this header
    std::thread worker_;
};

}  // namespace engine
