#pragma once
// A value that trees read from an agent or pass to it: a property's value, a method's argument
// or result, or a literal of a tree file. Numbers of every kind travel as double.
#include "engine/bt/Status.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::bt {

enum class ValueKind { Void, Bool, Int, Float, String, Status };

std::string_view valueKindName(ValueKind kind);
// Bool, Int, Float and Status: kinds whose values compare and convert as numbers.
constexpr bool isNumeric(ValueKind kind) { return kind != ValueKind::Void && kind != ValueKind::String; }

// Truncated toward zero and clamped to the int32 range (NaN gives 0).
inline int32_t toInt32(double number) {
    if (!(number > -2147483648.0)) return number < 0 ? INT32_MIN : 0;  // below the range, or NaN
    if (number >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(number);  // truncates toward zero
}

struct Value {
    ValueKind kind = ValueKind::Void;
    double number = 0;  // Bool (0 or 1), Int, Float, Status
    std::string text;   // String

    static Value ofBool(bool v) { return {ValueKind::Bool, v ? 1.0 : 0.0, {}}; }
    static Value ofInt(int32_t v) { return {ValueKind::Int, static_cast<double>(v), {}}; }
    static Value ofFloat(double v) { return {ValueKind::Float, v, {}}; }
    static Value ofString(std::string v) { return {ValueKind::String, 0, std::move(v)}; }
    static Value ofStatus(Status v) { return {ValueKind::Status, static_cast<double>(static_cast<int>(v)), {}}; }

    bool asBool() const { return number != 0; }
    int32_t asInt() const { return toInt32(number); }
    Status asStatus() const { return statusFromAnswer(number); }
};

// `value` as a value of `kind` (numbers convert among the numeric kinds; strings only to
// strings). The caller has checked that the kinds convert.
Value convertValue(const Value& value, ValueKind kind);
// Whether values of `from` can be given where `to` is expected.
bool convertible(ValueKind from, ValueKind to);

}  // namespace engine::bt
