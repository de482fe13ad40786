/*
 * The main thread's side of a web request. The setters fill in a transfer record shared with the
 * worker, and send() hands that record over; from then on the setters leave it alone. The getters
 * read the same record: atomic counters while the transfer runs, the plain result fields only
 * behind isDone(). An abort publishes its own outcome through finish(), so the caller need not
 * wait for the worker.
 */
#include "engine/web/WebRequest.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/TextCase.h"
#include "engine/web/WebClient.h"

#include <algorithm>

namespace engine {
namespace {

// error() and bytes() return references, so before the end they need a string that outlives the
// call; the transfer's own strings may still be written by the worker then.
const std::string kEmpty;

}  // namespace

// A limit below 1 is raised to 1, so a queue made with 0 or -3 still runs its requests one by one.
WebRequestQueue::WebRequestQueue(int maxRunning)
    : state_(std::make_shared<detail::WebQueueState>(std::max(1, maxRunning))) {}

int WebRequestQueue::maxRunning() const { return state_->maxRunning; }

WebRequest::WebRequest(Token, std::string url, Method method)
    : transfer_(std::make_shared<detail::WebTransfer>()) {
    transfer_->url = std::move(url);
    transfer_->method = method;
}

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
    return std::make_shared<WebRequest>(Token{}, std::move(url), Method::Get);
}

std::shared_ptr<WebRequest> WebRequest::post(std::string url, std::string body, const WebHeaders& headers) {
    auto request = std::make_shared<WebRequest>(Token{}, std::move(url), Method::Post);
    request->transfer_->body = std::move(body);
    // Going through setHeader() merges names that differ only in case: "Accept" followed by
    // "accept" leaves one entry, with the first spelling and place and the last value.
    for (auto& [name, value] : headers) request->setHeader(name, value);
    return request;
}

WebRequest::~WebRequest() {
    if (sent_ && !isDone()) abort();
}

void WebRequest::setHeader(std::string name, std::string value) {
    if (sent_) return;
    auto& headers = transfer_->headers;
    auto it = std::find_if(headers.begin(), headers.end(),
                           [&](auto& h) { return equalsIgnoringCase(h.first, name); });
    if (it != headers.end())
        it->second = std::move(value);
    else
        headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::setTimeout(int seconds) {
    // The long factor widens the product before it is formed: 30 is stored as 30000, and -5 as 0,
    // which means no limit.
    if (!sent_) transfer_->timeoutMs = seconds > 0 ? seconds * 1000L : 0;
}

void WebRequest::setConnectTimeout(int seconds) {
    if (!sent_) transfer_->connectTimeoutMs = seconds > 0 ? seconds * 1000L : 0;
}

void WebRequest::setLowSpeedLimit(long bytesPerSecond, int seconds) {
    if (sent_) return;
    // Both parts must be positive or neither is kept: (100, 0) is stored as 0 and 0, never as half
    // a limit.
    const bool on = bytesPerSecond > 0 && seconds > 0;
    transfer_->lowSpeedBytes = on ? bytesPerSecond : 0;
    transfer_->lowSpeedSeconds = on ? seconds : 0;
}

void WebRequest::setAllowedSchemes(std::vector<std::string> schemes) {
    if (!sent_) transfer_->allowedSchemes = std::move(schemes);
}

void WebRequest::setVerifyCertificates(bool verify) {
    if (sent_) return;
    if (!verify) log::warn("web request {}: certificate verification switched off", transfer_->url);
    transfer_->verifyCertificates = verify;
}

void WebRequest::setQueue(const WebRequestQueue& queue) {
    // The transfer shares ownership of the queue's state, so the WebRequestQueue object may go
    // away while its requests still wait.
    if (!sent_) transfer_->queue = queue.state_;
}

void WebRequest::setMaxBytes(std::uint64_t maxBytes) {
    if (!sent_) transfer_->maxBytes = maxBytes;
}

void WebRequest::setBodyFile(std::string path) {
    if (!sent_) transfer_->bodyFile = std::move(path);
}

void WebRequest::send() {
    if (sent_) {
        log::warn("web request {} sent twice; the second send is ignored", transfer_->url);
        return;
    }
    // Set before the handover: from here the worker may read the plain settings without a lock.
    sent_ = true;
    WebClient::shared().start(transfer_);
}

void WebRequest::abort() {
    if (isDone()) return;
    // The flag is for the worker, which looks at it when woken; finish() is what makes the request
    // done for the caller. Should the worker finish first, after the check above, finish() keeps
    // that outcome.
    transfer_->cancelled.store(true);
    transfer_->finish(0, "Request aborted", {});
    if (sent_) WebClient::wakeShared();
}

const std::string& WebRequest::url() const { return transfer_->url; }
WebRequest::Method WebRequest::method() const { return transfer_->method; }
const WebHeaders& WebRequest::headers() const { return transfer_->headers; }

bool WebRequest::isStarted() const { return transfer_->started.load(); }

// The acquire load lets the plain result fields be read after a true answer, as they are written
// before done is set.
bool WebRequest::isDone() const { return transfer_->done.load(std::memory_order_acquire); }

float WebRequest::progress() const {
    if (isDone()) return 1.0f;
    auto expected = transfer_->expected.load();
    // Covers both the initial -1 and an announced length of 0, which would divide by zero. With
    // 512 of 2048 bytes the result is 0.25; more bytes than announced still give 1.
    if (expected <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(double(transfer_->downloaded.load()) / double(expected)));
}

std::uint64_t WebRequest::downloadedBytes() const {
    // With a body file bytes stays empty even on success, so the worker's counter has to answer.
    if (isDone() && transfer_->bodyFile.empty()) return transfer_->bytes.size();
    return transfer_->downloaded.load();
}

long WebRequest::responseCode() const { return isDone() ? transfer_->responseCode : 0; }
const std::string& WebRequest::error() const { return isDone() ? transfer_->error : kEmpty; }
const std::string& WebRequest::bytes() const { return isDone() ? transfer_->bytes : kEmpty; }

bool WebRequest::tooLong() const {
    return isDone() && transfer_->bodyFailure == detail::WebTransfer::BodyFailure::TooLong;
}

bool WebRequest::bodyFileFailed() const {
    return isDone() && transfer_->bodyFailure == detail::WebTransfer::BodyFailure::File;
}

std::string WebRequest::text() const { return std::string(files::stripByteOrderMark(bytes())); }

}  // namespace engine
