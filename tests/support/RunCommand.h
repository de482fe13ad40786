#pragma once
// Runs a shell command as a user would, for tests of whole programs.
#include <string>

namespace testsupport {

struct CommandOutcome {
    int status = -1;     // the exit status; -1 when the command could not run or was killed
    std::string output;  // standard output and standard error together
};

CommandOutcome runCommand(const std::string& command);

// The game's scripts in `dataDir` run by `program run` headless for `frames` frames of a fixed
// 0.1 s, without the hot update; a script error ends the run with its status.
CommandOutcome runScriptsHeadless(const std::string& program, const std::string& dataDir, int frames);

}  // namespace testsupport
