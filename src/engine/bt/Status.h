#pragma once
// The outcome of ticking a node, numbered as agent methods and scripts answer it.
#include <string_view>

namespace engine::bt {

enum class Status : int { Invalid = 0, Success = 1, Failure = 2, Running = 3 };

// An integer answer as a status: 0, 1 and 2 as numbered, anything else running.
constexpr Status statusFromAnswer(double answer) {
    if (answer == 0) return Status::Invalid;
    if (answer == 1) return Status::Success;
    if (answer == 2) return Status::Failure;
    return Status::Running;
}

std::string_view statusName(Status status);

}  // namespace engine::bt
