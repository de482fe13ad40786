/*
 * Posts three jobs to one worker and waits for a promise that the last one fulfils, which makes it
 * safe to read the shared vector afterwards.
 */
#include "engine/base/BackgroundJobs.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace engine;

TEST(BackgroundJobs, RunsJobsInOrderOffTheCallingThreadAndSurvivesAThrowingJob) {
    LogCapture log;
    BackgroundJobs jobs;
    std::vector<int> order;
    std::promise<std::thread::id> worker;
    jobs.post([&] { order.push_back(1); });
    jobs.post([] { throw std::runtime_error("boom"); });
    jobs.post([&] {
        order.push_back(2);
        worker.set_value(std::this_thread::get_id());
    });
    // A queue that stopped at the throwing job would never reach this promise.
    auto id = worker.get_future().get();
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.contains(LogLevel::Error, "background job failed: boom"));
}
