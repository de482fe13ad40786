#pragma once
// Runs a shell command as a user would, for tests of whole programs.
#include <string>

namespace testsupport {

struct CommandOutcome {
    int status = -1;     // the exit status; -1 when the command could not run or was killed
    std::string output;  // standard output and standard error together
};

CommandOutcome runCommand(const std::string& command);

}  // namespace testsupport
