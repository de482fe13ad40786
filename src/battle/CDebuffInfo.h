#pragma once
// One remembered debuff kind of a unit: its tint colour and strength and the time it has left.
// The kind is fixed at construction; it is active while its timer is above 0.
#include "engine/base/Math.h"

#include <cstdint>

namespace quillmoor {

struct CDebuffInfo {
    explicit CDebuffInfo(int32_t type) : type(type) {}

    int32_t type;
    float timer = 0;
    engine::Color debuffCol{0, 0, 0, 0};
    float power = 0;
};

}  // namespace quillmoor
