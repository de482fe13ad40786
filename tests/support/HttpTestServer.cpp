/*
 * Runs a small HTTP/1.1 server on a loopback port, with one acceptor thread and one thread per
 * accepted connection. A connection thread loops: it reads a request, logs it, gets a response
 * from a route handler or a served directory, and writes it with the delay, cut, pause or trickle
 * the response asks for. One mutex guards the routes, directories, request log, client list and
 * stop flag, and it is not held while a handler runs or bytes are sent. Destruction sets the flag,
 * shuts the sockets down and wakes sleeping threads, so that they can be joined.
 */
#include "support/HttpTestServer.h"

#include "engine/base/TextCase.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

// "%20" and the like in a request path, decoded as a web server does before it looks up a file;
// a malformed escape is kept as it is.
std::string decodePercent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%" or "%2" is copied as it is. The
        // casts are needed because isxdigit is undefined for negative char values.
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            // Skips the two digits, so decoded output is not decoded again: "%2520" becomes "%20",
            // not a space.
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Trailing '\r' counts as blank because getline splits header lines at '\n' and leaves the '\r' on
// them.
std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

const char* reasonFor(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 411: return "Length Required";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Any other status still gets a non-empty phrase; a response can set its own reason instead.
    default: return "Status";
    }
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; otherwise SIGPIPE would by default end the test
        // process.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads more bytes into `buffer`; false when the peer closed or the socket failed.
bool receiveMore(int fd, std::string& buffer) {
    char chunk[16 * 1024];
    for (;;) {
        // Blocks until at least one byte is there and may return fewer than asked, so callers loop
        // until they have what they need. Only an interrupted call is repeated.
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }
}

}  // namespace

// The first match wins. An absent header and an empty one both give an empty string; hasHeader()
// tells them apart.
std::string HttpRequest::header(std::string_view name) const {
    for (auto& [key, value] : headers)
        if (engine::equalsIgnoringCase(key, name)) return value;
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](auto& h) { return engine::equalsIgnoringCase(h.first, name); });
}

HttpResponse HttpResponse::text(std::string body, int status) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    return response;
}

HttpTestServer::HttpTestServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error(std::string("test server socket: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide;
    // getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved first, because close may overwrite errno.
        int error = errno;
        ::close(listener_);
        throw std::runtime_error(std::string("test server bind: ") + std::strerror(error));
    }
    port_ = ntohs(address.sin_port);
    // Started last, when the socket already listens, so a client can connect as soon as the
    // constructor returns.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    {
        // acceptLoop() checks the flag under this same lock. A connection accepted meanwhile is
        // therefore either in clients_ already and shut down here, or closed by the acceptor
        // itself.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Wakes the blocked accept and every connection thread blocked in recv.
        ::shutdown(listener_, SHUT_RDWR);
        for (int client : clients_) ::shutdown(client, SHUT_RDWR);
    }
    // Ends the pauses of sleepUnlessStopping(), which a socket shutdown does not reach. The joins
    // come after the lock is released, since the threads need the mutex to finish.
    stopWake_.notify_all();
    acceptor_.join();
    // No thread adds connections once the acceptor is gone.
    for (auto& connection : connections_) connection.join();
    ::close(listener_);
}

void HttpTestServer::route(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(mutex_);
    // A second handler for the same method and path replaces the first. The path is matched
    // without its query.
    routes_[{std::move(method), std::move(path)}] = std::move(handler);
}

void HttpTestServer::serveDirectory(std::string prefix, std::string dir) {
    std::lock_guard lock(mutex_);
    directories_.emplace_back(std::move(prefix), std::move(dir));
}

std::string HttpTestServer::url(std::string_view path) const {
    // The path should bring its own leading slash, as none is added.
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<HttpRequest> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, since connection threads may append to the log as soon as the lock is gone.
    return log_;
}

void HttpTestServer::acceptLoop() {
    for (;;) {
        // Waits without the lock, so connection threads and the destructor can work meanwhile.
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            if (client >= 0) ::close(client);
            return;
        }
        if (client < 0) {
            // An interrupted call or a client that gave up before it was accepted is no reason to
            // stop; other errors end the loop.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // Turns off the joining of small writes, so that trickled single bytes leave one by one.
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Listed under the lock before its thread starts, so serve() finds the entry to remove
        // when it ends.
        clients_.push_back(client);
        connections_.emplace_back([this, client] { serve(client); });
    }
}

bool HttpTestServer::sleepUnlessStopping(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // wait_for returns the flag's value, so the result is false when the server stops and true
    // after the full delay. The predicate also covers a stop that came before the wait.
    return !stopWake_.wait_for(lock, delay, [this] { return stopping_; });
}

// Reads one request (head and Content-Length body) from the connection; false when the peer
// closed first. A request announcing Transfer-Encoding is returned without reading its body.
bool HttpTestServer::readRequest(int client, std::string& buffer, HttpRequest& request) {
    size_t headerEnd;
    // The buffer is searched before anything is received, because bytes of this request may have
    // arrived together with the previous one.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!receiveMore(client, buffer)) return false;
    std::istringstream head(buffer.substr(0, headerEnd));
    buffer.erase(0, headerEnd + 4);
    std::string line, version;
    std::getline(head, line);
    // Splitting at whitespace also drops the '\r'. For "GET /a?x=1 HTTP/1.1" the target is
    // "/a?x=1" and the path "/a"; without a '?' the path is the whole target.
    std::istringstream(line) >> request.method >> request.target >> version;
    request.path = request.target.substr(0, request.target.find('?'));
    while (std::getline(head, line)) {
        // Splits at the first colon only, so the value of "Host: localhost:80" keeps its port.
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(trim(std::string_view(line).substr(0, colon)),
                                     trim(std::string_view(line).substr(colon + 1)));
    }
    if (request.hasHeader("Transfer-Encoding")) return true;
    // A missing header reads as an empty string, which strtoul turns into 0: no body.
    size_t length = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
    while (buffer.size() < length)
        if (!receiveMore(client, buffer)) return false;
    request.body = buffer.substr(0, length);
    // Removes just this body and leaves the start of a following request for the next call.
    buffer.erase(0, length);
    return true;
}

void HttpTestServer::serve(int client) {
    // Lives as long as the connection, since it carries surplus bytes from one request to the
    // next.
    std::string buffer;
    for (bool keepAlive = true; keepAlive;) {
        HttpRequest request;
        if (!readRequest(client, buffer, request)) break;
        {
            // Logged before the response is made, so a client that has its answer finds the
            // request in requests().
            std::lock_guard lock(mutex_);
            log_.push_back(request);
        }
        HttpResponse response;
        if (request.hasHeader("Transfer-Encoding")) {
            // Bodies must come with a known length: a chunked one is refused and the connection
            // closed, so the test sees the request and a clear failure.
            response = HttpResponse::text("chunked bodies are not accepted", 411);
            keepAlive = false;
        } else {
            response = respond(request);
            if (engine::equalsIgnoringCase(request.header("Connection"), "close")) keepAlive = false;
        }

        if (response.delay.count() > 0 && !sleepUnlessStopping(response.delay)) break;
        // Closes the connection without a single byte of response.
        if (response.drop) break;
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                          (response.reason.empty() ? reasonFor(response.status) : response.reason) + "\r\n";
        for (auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
        // An unending body gets no Content-Length; its end is marked by the closing of the
        // connection.
        const bool unending = response.repeatBodyBytes > 0;
        if (!unending) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        // A cut body has announced its full length, so the connection cannot carry another
        // response after it.
        if (response.cutBody || unending) keepAlive = false;
        if (!keepAlive) out += "Connection: close\r\n";
        out += "\r\n";
        // A body of 5 bytes has a half of 2: a cut response announces 5 and sends 2, a paused one
        // sends the other 3 after the pause.
        const size_t half = response.body.size() / 2;
        const bool slowBody = unending || response.trickle.count() > 0;
        // Nothing is added to the head here: HEAD gets no body, and a slow body is sent separately
        // below.
        if (request.method == "HEAD" || slowBody) {
        } else if (response.cutBody || response.midBodyPause.count() > 0) {
            out += response.body.substr(0, half);
            bodyBytesSent_ += half;
        } else {
            out += response.body;
            bodyBytesSent_ += response.body.size();
        }
        if (!sendAll(client, out)) break;
        if (request.method != "HEAD" && slowBody) {
            if (!sendRepeatedOrTrickled(client, response)) break;
            continue;
        }
        if (request.method != "HEAD" && response.midBodyPause.count() > 0) {
            if (!sleepUnlessStopping(response.midBodyPause)) break;
            // With cutBody the pause is followed by the close instead of the second half.
            if (!response.cutBody && !sendBody(client, std::string_view(response.body).substr(half))) break;
        }
    }
    // Closing and unlisting happen under one lock. Otherwise the destructor could shut down a
    // descriptor number that the system had already given to another socket.
    std::lock_guard lock(mutex_);
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

bool HttpTestServer::sendBody(int client, std::string_view body) {
    if (!sendAll(client, body)) return false;
    bodyBytesSent_ += body.size();
    return true;
}

// The body byte by byte with a pause before each, or repeated up to repeatBodyBytes; an unending
// response then holds the connection until the client closes it or the server stops.
bool HttpTestServer::sendRepeatedOrTrickled(int client, const HttpResponse& response) {
    // An empty body would keep the chunk loop below from ending and make the modulo divide by
    // zero.
    if (response.body.empty()) return false;
    const std::uint64_t total = response.repeatBodyBytes > 0 ? response.repeatBodyBytes : response.body.size();
    const bool trickled = response.trickle.count() > 0;
    std::string chunk;
    // The chunk consists of whole copies of the body, so one chunk can follow another without
    // breaking the pattern. A body of 10 bytes gives 6554 copies, 65540 bytes.
    if (!trickled)
        while (chunk.size() < 64 * 1024) chunk += response.body;
    for (std::uint64_t sent = 0; sent < total;) {
        std::string_view piece;
        if (trickled) {
            if (!sleepUnlessStopping(response.trickle)) return false;
            // Wraps round the body: "abc" with a total of 5 is sent as a, b, c, a, b.
            piece = std::string_view(response.body).substr(sent % response.body.size(), 1);
        } else {
            // The last piece is cut to what remains: with that chunk of 65540 bytes and a total of
            // 100000, the second piece has 34460.
            piece = std::string_view(chunk).substr(0, static_cast<size_t>(std::min<std::uint64_t>(chunk.size(), total - sent)));
        }
        if (!sendBody(client, piece)) return false;
        sent += piece.size();
    }
    if (response.repeatBodyBytes == 0) return true;
    for (;;) {
        char byte;
        // Looks for a close without blocking or consuming data: 0 means the client closed, EAGAIN
        // that it is still connected and silent.
        ssize_t n = ::recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
        if (!sleepUnlessStopping(std::chrono::milliseconds(20))) return false;
    }
}

HttpResponse HttpTestServer::respond(const HttpRequest& request) {
    Handler handler;
    std::vector<std::pair<std::string, std::string>> directories;
    {
        // Handler and directories are copied so the lock can go before they are used; a handler
        // may then call route() or requests() without deadlock.
        std::lock_guard lock(mutex_);
        // Matches method and path exactly, so a GET route does not answer HEAD. A route takes
        // precedence over served directories.
        auto it = routes_.find({request.method, request.path});
        if (it != routes_.end()) handler = it->second;
        directories = directories_;
    }
    if (handler) return handler(request);
    if (request.method == "GET" || request.method == "HEAD") {
        for (auto& [prefix, dir] : directories) {
            if (!request.path.starts_with(prefix)) continue;
            std::filesystem::path relative(decodePercent(request.path.substr(prefix.size())));
            // Tested after decoding, so "%2e%2e" counts as "..". A prefix without its final slash
            // leaves a remainder such as "/a", which is absolute and refused too.
            bool escapes = relative.is_absolute() || std::any_of(relative.begin(), relative.end(),
                                                                 [](auto& part) { return part == ".."; });
            if (escapes) return HttpResponse::text("forbidden", 403);
            std::ifstream in(std::filesystem::path(dir) / relative, std::ios::binary);
            // Opening a directory as a stream can succeed, hence the separate test. Either way the
            // next matching directory gets its turn.
            if (!in || std::filesystem::is_directory(std::filesystem::path(dir) / relative)) continue;
            std::ostringstream bytes;
            bytes << in.rdbuf();
            HttpResponse response;
            response.body = bytes.str();
            response.headers.emplace_back("Content-Type", "application/octet-stream");
            return response;
        }
    }
    return HttpResponse::text("no route for " + request.method + " " + request.path, 404);
}

}  // namespace testsupport
