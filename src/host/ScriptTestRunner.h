#pragma once
// `quillmoor test`: the game's own Lua tests. Every "*_spec.lua" below the folder runs in a fresh
// state of the shell (real bindings, the scene and its frames, headless) on busted and luassert,
// loaded into that state from the system's Lua 5.1 folders; the results are printed a line a
// test, summed up, and optionally written as JUnit XML.
#include <string>
#include <vector>

namespace quillmoor {

struct ScriptTestResult {
    std::string file;  // the test file as shown, relative to the folder
    std::string name;  // the describe blocks' names and the test's, joined by spaces
    enum class Status { Passed, Failed, Pending } status = Status::Passed;
    std::string message, trace;
    double seconds = 0;
};

// The JUnit XML of `results`: one test suite a file, in the order given.
std::string junitReport(const std::vector<ScriptTestResult>& results);

}  // namespace quillmoor
