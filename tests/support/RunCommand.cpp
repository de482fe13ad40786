/*
 * Passes a command line to the shell, collects everything it prints until its output closes, then
 * turns its wait status into an outcome.
 */
#include "support/RunCommand.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

CommandOutcome runCommand(const std::string& command) {
    CommandOutcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    std::array<char, 4096> chunk{};
    // Emptied before pclose waits: a child stuck writing to a full pipe would never exit.
    for (size_t n; (n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) outcome.output.append(chunk.data(), n);
    const int status = pclose(pipe);
    // An exit with 3 gives 3; death by a signal gives -1.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

CommandOutcome runScriptsHeadless(const std::string& program, const std::string& dataDir, int frames) {
    return runCommand(program + " run --headless --no-pacing --no-hot-update --exit-on-script-error --fixed-delta 0.1 --frames " +
                      std::to_string(frames) + " --data '" + dataDir + "'");
}

}  // namespace testsupport
