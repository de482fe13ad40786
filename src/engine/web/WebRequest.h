#pragma once
// An HTTP (or file://) request made on the main thread and carried out on the web client's
// worker thread. Create it with get() or post(), adjust it, send() it (returns at once), then poll
// isDone() once a frame; the results are valid once it is done. Destroying a request that is
// still running cancels it.
#include "engine/base/AsyncOperation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct WebTransfer;
struct WebQueueState;
}

// Request headers in the order they go out; names are compared without regard to case.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

// Requests sent through one queue run at most maxRunning at a time. The others wait on the web
// worker in the order they were sent, and the worker starts the next one as soon as one of the
// queue's transfers ends, without waiting for the main thread to look. A request's time limits
// count from its start, not from its send.
class WebRequestQueue {
public:
    explicit WebRequestQueue(int maxRunning);
    int maxRunning() const;

private:
    friend class WebRequest;
    std::shared_ptr<detail::WebQueueState> state_;
};

class WebRequest : public AsyncOperation {
public:
    enum class Method { Get, Post };

    static std::shared_ptr<WebRequest> get(std::string url);
    // The body goes out with its length known (never chunked). The content type defaults to
    // "application/x-www-form-urlencoded"; a Content-Type entry in headers replaces it.
    static std::shared_ptr<WebRequest> post(std::string url, std::string body,
                                            const WebHeaders& headers = {});

    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Settings; they take effect only before send().
    void setHeader(std::string name, std::string value);
    void setTimeout(int seconds);  // whole transfer; 0 means no limit
    // Time allowed to set up the connection (name lookup and TLS included); 0: libcurl's default.
    void setConnectTimeout(int seconds);
    // Fails the transfer ("Timeout was reached") when fewer than bytesPerSecond arrive on average
    // over `seconds` seconds, so a server that stops sending cannot hold a request for ever.
    void setLowSpeedLimit(long bytesPerSecond, int seconds);
    // URL schemes the request may use (default http, https, file). Redirects may only go to
    // http or https, and only when allowed here.
    void setAllowedSchemes(std::vector<std::string> schemes);
    // Certificate checks are on unless switched off here, which is logged as a warning.
    void setVerifyCertificates(bool verify);
    // Sends the request through a queue that limits how many of its requests run at once.
    void setQueue(const WebRequestQueue& queue);
    // Fails the transfer once the body is longer than maxBytes (announced or received), before
    // more than that is kept. No limit unless set.
    void setMaxBytes(std::uint64_t maxBytes);
    // Streams the body into this file (created or truncated; its folder must exist) instead of
    // keeping it in memory: bytes() stays empty. A failed or aborted transfer removes the file.
    void setBodyFile(std::string path);

    void send();
    // Stops the transfer; the request is done at once with the error "Request aborted".
    void abort();

    const std::string& url() const;
    Method method() const;
    const WebHeaders& headers() const;
    bool isSent() const { return sent_; }
    // The transfer has begun on the worker (a request of a queue waits for its place until then).
    bool isStarted() const;

    bool isDone() const override;
    // Received bytes over the announced length while running (0 when unknown), 1 once done.
    float progress() const override;
    std::uint64_t downloadedBytes() const;

    // Valid once done. responseCode is 0 when no HTTP answer came (transport failure, file://).
    long responseCode() const;
    // Empty on success; the status line as received ("HTTP/1.1 404 Not Found") for a status of
    // 400 or more; otherwise the transfer's failure ("Couldn't connect to server").
    const std::string& error() const;
    const std::string& bytes() const;
    // The body as UTF-8 text, a byte-order mark dropped.
    std::string text() const;
    // Valid once done: the failure was the body's own rather than the network's or the server's.
    // tooLong: longer than the limit, or more than memory holds; bodyFileFailed: the body file
    // could not be created or written (a full disk, for one).
    bool tooLong() const;
    bool bodyFileFailed() const;

private:
    struct Token {};

public:
    WebRequest(Token, std::string url, Method method);

private:
    std::shared_ptr<detail::WebTransfer> transfer_;
    bool sent_ = false;
};

}  // namespace engine
