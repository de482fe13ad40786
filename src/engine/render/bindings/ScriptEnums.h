#pragma once
// Enumerations as scripts see them: a table of named numbers under a module, and the checked way
// back from a script's number to the C++ enumeration (a number that names no value is refused,
// never cast).
#include "engine/lua/ClassBinder.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

// `Tag` is a type of its own for each table (the binder keys classes by C++ type).
template <class Tag>
void bindEnumeration(LuaState& lua, const char* name, std::initializer_list<std::pair<const char*, int>> values) {
    ClassBinder<Tag> b(lua, name, "Engine");
    for (const auto& [key, value] : values) b.constant(key, value);
}

// The value of E that `value` names, within first..last; `what` names the enumeration in the error.
template <class E>
E enumFromScript(int value, E first, E last, const char* what) {
    if (value < static_cast<int>(first) || value > static_cast<int>(last))
        throw std::invalid_argument(std::string("no ") + what + " " + std::to_string(value));
    return static_cast<E>(value);
}

}  // namespace engine
