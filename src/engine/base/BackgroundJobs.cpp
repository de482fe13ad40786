/*
 * Feeds one worker thread from a queue. post appends under the mutex and signals; run waits, takes
 * the front job and executes it with the mutex released, so a long job does not hold up posting.
 */
#include "engine/base/BackgroundJobs.h"

#include "engine/base/Log.h"

#include <exception>

namespace engine {

BackgroundJobs::BackgroundJobs() : thread_([this] { run(); }) {}

BackgroundJobs::~BackgroundJobs() {
    {
        // The flag changes under the mutex so that the worker cannot miss it between testing its
        // wait condition and going to sleep; join would then never return.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

BackgroundJobs& BackgroundJobs::shared() {
    static BackgroundJobs jobs;
    return jobs;
}

void BackgroundJobs::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BackgroundJobs::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            log::error("background job failed: {}", e.what());
        } catch (...) {
            log::error("background job failed with an unknown error");
        }
    }
}

}  // namespace engine
