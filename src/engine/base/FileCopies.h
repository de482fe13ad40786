#pragma once
// A list of file copies carried out one after another on the background worker, so that copying
// thousands of files holds up no frame. Each copy creates the target's folder when it is missing
// and replaces the target. The main thread polls: takeFinished() hands over the outcomes of the
// copies that have ended since its last call, in list order. Destroying the object stops the
// copying after the copy that is running.
#include "engine/base/BackgroundJobs.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FileCopies {
public:
    struct Copy {
        std::string from, to;
    };
    struct Outcome {
        size_t index;       // into the list of copies
        std::string error;  // empty when the file was copied
    };

    explicit FileCopies(std::vector<Copy> copies, BackgroundJobs& worker = BackgroundJobs::shared());
    ~FileCopies();
    FileCopies(const FileCopies&) = delete;
    FileCopies& operator=(const FileCopies&) = delete;

    const std::vector<Copy>& copies() const;
    std::vector<Outcome> takeFinished();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace engine
