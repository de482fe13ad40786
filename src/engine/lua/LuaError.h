#pragma once
// A script error that crossed into C++: the script's message and the Lua stack traceback taken
// where it was raised. what() gives both, so a plain log of the exception shows where it failed.
#include "engine/lua/ScriptErrors.h"

#include <stdexcept>
#include <string>

namespace engine {

class LuaError : public std::runtime_error {
public:
    LuaError(std::string message, std::string traceback)
        : std::runtime_error(traceback.empty() ? message : message + "\n" + traceback),
          message_(std::move(message)),
          traceback_(std::move(traceback)) {
        // Every script error that reaches C++ is made here: the one place that sees them all.
        ScriptErrors::noticed();
    }

    const std::string& message() const { return message_; }
    const std::string& traceback() const { return traceback_; }

private:
    std::string message_;
    std::string traceback_;
};

// Raised by LuaValue<T>::check when the value at a stack index is not a T. The class binder
// turns it into the script error "Class.Member: argument N: <expected> expected, got <got>".
class LuaTypeError : public std::runtime_error {
public:
    LuaTypeError(int index, std::string expected, std::string got)
        : std::runtime_error("argument " + std::to_string(index) + ": " + expected + " expected, got " + got),
          index_(index),
          expected_(std::move(expected)),
          got_(std::move(got)) {}

    int index() const { return index_; }  // absolute stack index of the offending value
    const std::string& expected() const { return expected_; }
    const std::string& got() const { return got_; }

private:
    int index_;
    std::string expected_;
    std::string got_;
};

}  // namespace engine
