/*
 * Names statuses and value kinds for messages and literals, and holds the rules by which one kind
 * of value may stand in for another.
 */
#include "engine/bt/Value.h"

namespace engine::bt {

// The tree reader also matches status literals against these names, so changing one changes which
// files it accepts.
std::string_view statusName(Status status) {
    switch (status) {
        case Status::Invalid: return "invalid";
        case Status::Success: return "success";
        case Status::Failure: return "failure";
        case Status::Running: return "running";
    }
    return "invalid";
}

std::string_view valueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::Void: return "nothing";
        case ValueKind::Bool: return "bool";
        case ValueKind::Int: return "int";
        case ValueKind::Float: return "float";
        case ValueKind::String: return "string";
        case ValueKind::Status: return "status";
    }
    return "nothing";
}

// Void converts to nothing, not even itself, and strings only to strings.
bool convertible(ValueKind from, ValueKind to) {
    if (from == ValueKind::Void || to == ValueKind::Void) return false;
    if (from == ValueKind::String || to == ValueKind::String) return from == to;
    return true;
}

// Goes through `number`, so Float 3.9 becomes Int 3 and any nonzero number becomes true.
Value convertValue(const Value& value, ValueKind kind) {
    switch (kind) {
        case ValueKind::Bool: return Value::ofBool(value.asBool());
        case ValueKind::Int: return Value::ofInt(value.asInt());
        case ValueKind::Float: return Value::ofFloat(value.number);
        case ValueKind::Status: return Value::ofStatus(value.asStatus());
        case ValueKind::String: return Value::ofString(value.text);
        case ValueKind::Void: return {};
    }
    return {};
}

}  // namespace engine::bt
