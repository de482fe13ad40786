#pragma once
// One worker thread that runs slow jobs (file reads, archive parsing) off the main thread, in the
// order they were posted. Jobs must not touch the scene or Lua; they hand results back through
// state the main thread polls. An exception leaving a job is logged and the worker goes on.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class BackgroundJobs {
public:
    BackgroundJobs();
    // Finishes the running job, drops the ones not started and joins the thread.
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // The process-wide worker, started on first use and stopped at exit.
    static BackgroundJobs& shared();

    void post(std::function<void()> job);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine
