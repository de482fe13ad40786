/*
 * Draws a spin axis at activation and turns the object about it each frame.
 */
#include "battle/CBulletRotate.h"

#include "battle/LocalRotation.h"
#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace quillmoor {

void CBulletRotate::onEnable() {
    auto& random = engine::Random::shared();
    const float x = random.value();
    const float y = random.value();
    const float z = random.value();
    dir = engine::Vector3{x, y, z}.normalized();
}

void CBulletRotate::update() {
    // Scaled by the frame time, so the rate does not depend on the frame rate: 0.02 seconds give
    // 7.2 degrees.
    rotateAboutLocalAxis(*transform(), dir, 360 * gameObject()->scene().time().deltaTime());
}

}  // namespace quillmoor
