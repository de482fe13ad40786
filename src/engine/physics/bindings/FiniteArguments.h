#pragma once
// The physics bindings' check of script numbers: NaN and infinities never reach the world. The
// binder puts "Class.member: " in front of the message.
#include "engine/base/Math.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

namespace engine::physicsbindings {

inline float finite(float v) {
    if (!std::isfinite(v)) throw std::invalid_argument(fmt::format("the value must be a finite number, got {}", v));
    return v;
}

inline Vector3 finite(Vector3 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw std::invalid_argument(fmt::format("the value must be finite, got ({}, {}, {})", v.x, v.y, v.z));
    return v;
}

inline Quaternion finite(Quaternion q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        throw std::invalid_argument(fmt::format("the value must be finite, got ({}, {}, {}, {})", q.x, q.y, q.z, q.w));
    return q;
}

// A query's length: any number that is not NaN (infinity is the whole world).
inline float distance(float v) {
    if (std::isnan(v)) throw std::invalid_argument("the distance must be a number, got nan");
    return v;
}

}  // namespace engine::physicsbindings
