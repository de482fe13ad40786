#include "engine/web/WebClient.h"

#include "engine/base/Log.h"
#include "engine/base/TextCase.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace engine {
namespace detail {

bool WebTransfer::finish(long code, std::string errorText, std::string received, BodyFailure failure) {
    std::lock_guard lock(finishMutex_);
    if (done.load(std::memory_order_relaxed)) return false;
    responseCode = code;
    error = std::move(errorText);
    bytes = std::move(received);
    bodyFailure = failure;
    done.store(true, std::memory_order_release);
    return true;
}

}  // namespace detail

namespace {

// Guards the pointer to the process-wide client so that a request destroyed during exit never
// reaches a client that is already gone.
std::mutex sharedMutex;
WebClient* sharedClient = nullptr;

std::string joined(const std::vector<std::string>& schemes, bool redirectsOnly) {
    std::string list;
    for (auto& scheme : schemes) {
        if (redirectsOnly && scheme != "http" && scheme != "https") continue;
        if (!list.empty()) list += ",";
        list += scheme;
    }
    return list;
}

}  // namespace

// Worker-side state of one transfer: the easy handle and what curl needs to outlive the call.
// The callbacks are called from C: nothing may throw out of them, so each one catches
// everything, records why and tells curl to stop.
struct WebClient::Running {
    std::shared_ptr<detail::WebTransfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string received;
    std::uint64_t receivedCount = 0;  // bytes of the current response, in memory or in the file
    int bodyFd = -1;
    bool bodyFileSettled = false;  // kept (the transfer succeeded) or removed: nothing more to do
    std::string statusLine;
    // Why a callback stopped the transfer; reported instead of curl's own "write error".
    std::string bodyError;
    detail::WebTransfer::BodyFailure bodyFailure = detail::WebTransfer::BodyFailure::None;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Running() {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
        discardBodyFile();
    }

    // What a transfer that did not succeed wrote is removed before its end is published: whoever
    // sees a failed request never finds a part of its body in the file. Only once: after the end,
    // a file of that name may be a later request's.
    void discardBodyFile() noexcept {
        if (bodyFd >= 0) ::close(std::exchange(bodyFd, -1));
        if (transfer->bodyFile.empty() || std::exchange(bodyFileSettled, true)) return;
        ::unlink(transfer->bodyFile.c_str());
    }

    // Takes a view, so that a catch block can call it without allocating.
    void failBody(detail::WebTransfer::BodyFailure failure, std::string_view why) noexcept {
        if (bodyFailure != detail::WebTransfer::BodyFailure::None) return;
        bodyFailure = failure;
        try {
            bodyError = why;
        } catch (...) {
            // Out of memory while saying why: the failure kind still reaches the caller.
        }
    }

    bool overLimit(std::uint64_t total) {
        const auto limit = transfer->maxBytes;
        if (total <= limit) return false;
        failBody(detail::WebTransfer::BodyFailure::TooLong,
                 "the response is longer than the " + std::to_string(limit) + " bytes allowed");
        return true;
    }

    bool openBodyFile() {
        bodyFd = ::open(transfer->bodyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (bodyFd >= 0) return true;
        failBody(detail::WebTransfer::BodyFailure::File,
                 "cannot create " + transfer->bodyFile + ": " + std::strerror(errno));
        return false;
    }

    bool writeBody(const char* data, size_t size) {
        if (transfer->bodyFile.empty()) {
            received.append(data, size);
            return true;
        }
        if (bodyFd < 0 && !openBodyFile()) return false;
        while (size > 0) {
            ssize_t n = ::write(bodyFd, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failBody(detail::WebTransfer::BodyFailure::File,
                         "cannot write " + transfer->bodyFile + ": " + std::strerror(errno));
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // A successful transfer's body file, complete on disk (an empty body still makes a file).
    bool closeBodyFile() {
        if (transfer->bodyFile.empty()) return true;
        if (bodyFd < 0 && !openBodyFile()) return false;
        const int fd = std::exchange(bodyFd, -1);
        if (::close(fd) != 0) {
            failBody(detail::WebTransfer::BodyFailure::File,
                     "cannot write " + transfer->bodyFile + ": " + std::strerror(errno));
            return false;
        }
        bodyFileSettled = true;
        return true;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) noexcept {
        auto* self = static_cast<Running*>(user);
        try {
            if (self->transfer->cancelled.load()) return 0;
            const size_t n = size * count;
            // The length is known from the headers by now; the progress callback may come later.
            curl_off_t length = -1;
            curl_easy_getinfo(self->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0 && self->overLimit(static_cast<std::uint64_t>(length))) return 0;
            if (self->overLimit(self->receivedCount + n)) return 0;
            if (!self->writeBody(data, n)) return 0;
            self->receivedCount += n;
            self->transfer->expected.store(length > 0 ? length : -1);
            self->transfer->downloaded.store(self->receivedCount);
            return n;
        } catch (...) {
            // Memory ran out keeping the body.
            self->failBody(detail::WebTransfer::BodyFailure::TooLong, "the response cannot be kept in memory");
        }
        return 0;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) noexcept {
        auto* self = static_cast<Running*>(user);
        try {
            std::string_view line(data, size * count);
            // Each response of a redirect chain starts with its status line; the last one counts.
            if (line.starts_with("HTTP/")) {
                while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
                self->statusLine = line;
                self->received.clear();
                self->receivedCount = 0;
                if (self->bodyFd >= 0 && (::ftruncate(self->bodyFd, 0) != 0 || ::lseek(self->bodyFd, 0, SEEK_SET) != 0)) {
                    self->failBody(detail::WebTransfer::BodyFailure::File,
                                   "cannot write " + self->transfer->bodyFile + ": " + std::strerror(errno));
                    return 0;
                }
                self->transfer->downloaded.store(0);
            }
            return size * count;
        } catch (...) {
            self->failBody(detail::WebTransfer::BodyFailure::TooLong, "the response headers cannot be kept");
            return 0;
        }
    }

    // Only stops a cancelled transfer early; the amounts come from onBody.
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
        return static_cast<Running*>(user)->transfer->cancelled.load() ? 1 : 0;
    }
};

WebClient& WebClient::shared() {
    static WebClient client;
    static const bool registered = [] {
        std::lock_guard lock(sharedMutex);
        sharedClient = &client;
        return true;
    }();
    (void)registered;
    return client;
}

WebClient::WebClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
}

WebClient::~WebClient() {
    {
        std::lock_guard lock(sharedMutex);
        if (sharedClient == this) sharedClient = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

void WebClient::wakeShared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedClient) return;
    sharedClient->cancelled_.store(true);
    curl_multi_wakeup(static_cast<CURLM*>(sharedClient->multi_));
}

void WebClient::start(std::shared_ptr<detail::WebTransfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            transfer->finish(0, "web client stopped", {});
            return;
        }
        pending_.push_back(std::move(transfer));
        active_.fetch_add(1);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void WebClient::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, std::unique_ptr<Running>> running;
    // Queues with transfers waiting for a free place.
    std::vector<std::shared_ptr<detail::WebQueueState>> queues;

    size_t begun = 0;
    auto begin = [&](std::shared_ptr<detail::WebTransfer> transfer) {
        ++begun;
        transfer->started.store(true);
        auto job = std::make_unique<Running>();
        job->transfer = std::move(transfer);
        auto& t = *job->transfer;
        CURL* easy = job->easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, job.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Running::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Running::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, job.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Running::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, job.get());
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, joined(t.allowedSchemes, false).c_str());
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, joined(t.allowedSchemes, true).c_str());
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, t.verifyCertificates ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, t.verifyCertificates ? 2L : 0L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, t.lowSpeedBytes);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, t.lowSpeedSeconds);
        // An announced length over the limit fails before any of the body is read.
        if (t.maxBytes != detail::kNoByteLimit)
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
        if (t.method == WebRequest::Method::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        }
        bool ownContentType = false;
        for (auto& [name, value] : t.headers) {
            ownContentType = ownContentType || equalsIgnoringCase(name, "Content-Type");
            // "Name;" is curl's way of sending a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            job->headerList = curl_slist_append(job->headerList, line.c_str());
        }
        if (t.method == WebRequest::Method::Post && !ownContentType)
            job->headerList =
                curl_slist_append(job->headerList, "Content-Type: application/x-www-form-urlencoded");
        // The whole body goes at once; no wait for a "100 Continue".
        job->headerList = curl_slist_append(job->headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job->headerList);
        curl_multi_add_handle(multi, easy);
        running.emplace(easy, std::move(job));
    };

    // Begins a transfer now, or parks it behind its queue's running ones; the count of active
    // transfers already holds it.
    auto admit = [&](std::shared_ptr<detail::WebTransfer> transfer) {
        auto& queue = transfer->queue;
        if (!queue) return begin(std::move(transfer));
        if (queue->running < queue->maxRunning) {
            ++queue->running;
            return begin(std::move(transfer));
        }
        if (queue->waiting.empty()) queues.push_back(queue);
        queue->waiting.push_back(std::move(transfer));
    };

    auto startWaiting = [&](detail::WebQueueState& queue) {
        while (queue.running < queue.maxRunning && !queue.waiting.empty()) {
            auto transfer = std::move(queue.waiting.front());
            queue.waiting.pop_front();
            if (transfer->cancelled.load()) {
                active_.fetch_sub(1);
                continue;
            }
            ++queue.running;
            begin(std::move(transfer));
        }
        if (queue.waiting.empty())
            std::erase_if(queues, [&](const auto& q) { return q.get() == &queue; });
    };

    auto remove = [&](CURL* easy) {
        curl_multi_remove_handle(multi, easy);
        auto queue = running.at(easy)->transfer->queue;
        running.erase(easy);
        active_.fetch_sub(1);
        if (queue) {
            --queue->running;
            startWaiting(*queue);
        }
    };

    auto dropCancelledWaiting = [&] {
        for (auto& queue : queues) {
            const size_t before = queue->waiting.size();
            std::erase_if(queue->waiting, [](const auto& t) { return t->cancelled.load(); });
            active_.fetch_sub(before - queue->waiting.size());
        }
        std::erase_if(queues, [](const auto& q) { return q->waiting.empty(); });
    };

    for (;;) {
        std::vector<std::shared_ptr<detail::WebTransfer>> starting;
        bool stopping;
        {
            std::lock_guard lock(mutex_);
            starting.swap(pending_);
            stopping = stopping_;
        }
        if (stopping) {
            for (auto& transfer : starting) transfer->finish(0, "web client stopped", {});
            for (auto& queue : queues)
                for (auto& transfer : queue->waiting) transfer->finish(0, "web client stopped", {});
            for (auto& [easy, job] : running) {
                job->discardBodyFile();
                job->transfer->finish(0, "web client stopped", {});
                curl_multi_remove_handle(multi, easy);
            }
            running.clear();
            return;
        }
        for (auto& transfer : starting) {
            if (transfer->cancelled.load())
                active_.fetch_sub(1);
            else
                admit(std::move(transfer));
        }
        if (cancelled_.exchange(false)) dropCancelledWaiting();
        std::vector<CURL*> cancelled;
        for (auto& [easy, job] : running)
            if (job->transfer->cancelled.load()) cancelled.push_back(easy);
        for (CURL* easy : cancelled) remove(easy);

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        const size_t begunBefore = begun;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            auto& job = *running.at(easy);
            long code = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            std::string errorText;
            if (message->data.result == CURLE_FILESIZE_EXCEEDED) job.overLimit(job.transfer->maxBytes + 1);
            if (job.bodyFailure != detail::WebTransfer::BodyFailure::None)
                errorText = job.bodyError;
            else if (message->data.result != CURLE_OK)
                errorText = curl_easy_strerror(message->data.result);
            else if (code >= 400)
                errorText = job.statusLine.empty() ? "HTTP " + std::to_string(code) : job.statusLine;
            else if (!job.closeBodyFile())
                errorText = job.bodyError;
            if (message->data.result != CURLE_OK && job.errorBuffer[0])
                log::debug("web request {}: {}", job.transfer->url, job.errorBuffer);
            if (job.bodyFailure != detail::WebTransfer::BodyFailure::None) job.received.clear();
            job.discardBodyFile();  // keeps the file of a successful transfer
            job.transfer->finish(code, std::move(errorText), std::move(job.received), job.bodyFailure);
            remove(easy);
        }
        // A transfer that took a finished one's place in its queue is driven at once.
        if (begun != begunBefore) continue;
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

}  // namespace engine
