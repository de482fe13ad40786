#pragma once
// One vertex of a UI mesh: what text generation emits and what the canvas drawers consume.
#include "engine/base/Math.h"

namespace engine {

struct UIVertex {
    Vector3 position;
    Color32 color{255, 255, 255, 255};
    Vector2 uv0;
};

}  // namespace engine
