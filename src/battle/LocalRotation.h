#pragma once
// Turns a transform about one of its own (local) axes.
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"

namespace quillmoor {

inline void rotateAboutLocalAxis(engine::Transform& t, engine::Vector3 axis, float degrees) {
    t.setLocalRotation(t.localRotation() * engine::Quaternion::angleAxis(degrees, axis));
}

}  // namespace quillmoor
