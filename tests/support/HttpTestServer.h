#pragma once
// A real HTTP/1.1 server on 127.0.0.1 (ephemeral port) for tests: routes by method and path,
// folders served under a prefix, and responses that can be delayed, dropped, cut off in the
// middle of the body, sent without end or trickled byte by byte. Each connection has its own thread, so a slow response does not hold up
// others; keep-alive and Content-Length bodies are handled. Started in the constructor, stopped
// and joined in the destructor.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpRequest {
    std::string method;
    std::string target;  // as sent, query included
    std::string path;    // target without the query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // First header of that name (compared without regard to case), or "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string reason;  // empty: the usual phrase for the status
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::chrono::milliseconds delay{0};  // wait before answering
    bool drop = false;                   // close the connection without answering
    bool cutBody = false;                // announce the whole body, send half of it, close
    std::chrono::milliseconds midBodyPause{0};  // after half the body, wait before going on
    // A peer that never ends: instead of the body once, the body repeated up to this many bytes
    // with no length announced, and then the connection held open until the client goes.
    std::uint64_t repeatBodyBytes = 0;
    std::chrono::milliseconds trickle{0};  // pause before each byte of the body

    static HttpResponse text(std::string body, int status = 200);
};

class HttpTestServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Routes may be added while the server runs; the last one added for a method and path wins.
    void route(std::string method, std::string path, Handler handler);
    // GET prefix + relative path answers with the file below dir (404 when missing); percent
    // escapes in the relative path are decoded first, as a web server does.
    void serveDirectory(std::string prefix, std::string dir);

    std::uint16_t port() const { return port_; }
    std::string url(std::string_view path) const;
    // Every request received so far, in arrival order.
    std::vector<HttpRequest> requests() const;
    // Body bytes handed to the network so far, over every response.
    std::uint64_t bodyBytesSent() const { return bodyBytesSent_.load(); }

private:
    void acceptLoop();
    void serve(int client);
    bool readRequest(int client, std::string& buffer, HttpRequest& request);
    HttpResponse respond(const HttpRequest& request);
    bool sleepUnlessStopping(std::chrono::milliseconds delay);
    bool sendBody(int client, std::string_view body);
    bool sendRepeatedOrTrickled(int client, const HttpResponse& response);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::vector<std::pair<std::string, std::string>> directories_;
    std::vector<HttpRequest> log_;
    std::atomic<std::uint64_t> bodyBytesSent_{0};
    std::vector<int> clients_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace testsupport
