/*
 * Runs lists of file copies on a BackgroundJobs worker and checks the outcomes handed back, the
 * files written, and that destroying the list cancels what has not started. The worker is declared
 * before the copies, so it outlives them.
 */
#include "engine/base/FileCopies.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Polls takeFinished and gathers its batches until there is one outcome per listed copy. After ten
// seconds it gives up and returns a short list, which fails the caller's size check instead of
// hanging the test.
std::vector<FileCopies::Outcome> waitForAll(FileCopies& copies) {
    std::vector<FileCopies::Outcome> all;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (all.size() < copies.copies().size() && std::chrono::steady_clock::now() < deadline) {
        for (auto& outcome : copies.takeFinished()) all.push_back(std::move(outcome));
        std::this_thread::sleep_for(1ms);
    }
    return all;
}

}  // namespace

TEST(FileCopies, CopiesInListOrderIntoNewFoldersAndReportsEachFailure) {
    testsupport::TempDir dir;
    const auto src = dir / "src";
    testsupport::writeFile(src / "a.txt", "first");
    testsupport::writeFile(src / "b/c.txt", "second");
    // Overwriting without truncating would leave "first and longer" here.
    testsupport::writeFile(dir / "out/a.txt", "older and longer");
    const std::string out = (dir / "out").string();
    BackgroundJobs worker;
    FileCopies copies({{(src / "a.txt").string(), out + "/a.txt"},
                       {(src / "missing.txt").string(), out + "/missing.txt"},
                       {(src / "b/c.txt").string(), out + "/x/y/c.txt"}},
                      worker);
    auto outcomes = waitForAll(copies);
    ASSERT_EQ(outcomes.size(), 3u);
    // The index is the copy's place in the list; the failure in the middle does not stop the third
    // copy.
    for (size_t i = 0; i < outcomes.size(); ++i) EXPECT_EQ(outcomes[i].index, i);
    EXPECT_EQ(outcomes[0].error, "");
    EXPECT_THAT(outcomes[1].error, ::testing::HasSubstr("missing.txt"));
    EXPECT_EQ(outcomes[2].error, "");
    EXPECT_EQ(testsupport::readFile(dir / "out/a.txt"), "first");
    EXPECT_EQ(testsupport::readFile(dir / "out/x/y/c.txt"), "second");
    EXPECT_TRUE(copies.takeFinished().empty());
}

TEST(FileCopies, StartsNoFurtherCopyOnceDestroyed) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "f", "x");
    BackgroundJobs worker;
    // The worker is held up until the copies are gone, so none of them can have started.
    std::promise<void> release;
    worker.post([gate = release.get_future().share()] { gate.wait(); });
    std::vector<FileCopies::Copy> list;
    for (int i = 0; i < 100; ++i) list.push_back({(dir / "f").string(), (dir / ("out/" + std::to_string(i))).string()});
    { FileCopies copies(std::move(list), worker); }
    release.set_value();
    std::promise<void> drained;
    // Jobs run in posting order, so once this one signals, everything the copies had queued has
    // had its turn.
    worker.post([&] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}
