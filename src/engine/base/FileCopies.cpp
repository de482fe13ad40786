/*
 * Runs a whole list of copies as one job on the worker while the owner polls for outcomes. Both
 * hold the State through a shared_ptr: the job tests the stop flag before each copy and appends
 * outcomes under the mutex, and takeFinished swaps them out.
 */
#include "engine/base/FileCopies.h"

#include "engine/base/Files.h"

#include <atomic>
#include <mutex>

namespace engine {

// Shared with the job, which may still be running when the owner is gone.
struct FileCopies::State {
    // Filled before the job is posted and only read afterwards, so reading it needs no lock.
    std::vector<Copy> copies;
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::vector<Outcome> finished;  // not yet taken
};

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

FileCopies::FileCopies(std::vector<Copy> copies, BackgroundJobs& worker) : state_(std::make_shared<State>()) {
    state_->copies = std::move(copies);
    worker.post([state = state_] {
        std::string madeFolder;  // files of one folder usually follow each other
        for (size_t i = 0; i < state->copies.size() && !state->stopped.load(); ++i) {
            const Copy& copy = state->copies[i];
            Outcome outcome{i, {}};
            try {
                const std::string folder = folderOf(copy.to);
                if (!folder.empty() && folder != madeFolder) {
                    files::createDirectories(folder);
                    // Remembered only once creation has succeeded, so after a failure the next
                    // copy into this folder tries again.
                    madeFolder = folder;
                }
                files::copyFile(copy.from, copy.to);
            } catch (const std::exception& e) {
                outcome.error = e.what();
            }
            // Taken after the copy has ended, so takeFinished waits at most for an append and not
            // for file work.
            std::lock_guard lock(state->mutex);
            state->finished.push_back(std::move(outcome));
        }
    });
}

FileCopies::~FileCopies() { state_->stopped.store(true); }

const std::vector<FileCopies::Copy>& FileCopies::copies() const { return state_->copies; }

std::vector<FileCopies::Outcome> FileCopies::takeFinished() {
    std::vector<Outcome> taken;
    std::lock_guard lock(state_->mutex);
    taken.swap(state_->finished);
    return taken;
}

}  // namespace engine
