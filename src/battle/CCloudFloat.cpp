/*
 * Moves a cloud with a small state machine: update() counts down, drifts or pauses by state, and
 * start() supplies the first delay and the centre of the drift. Waiting is left once and not
 * entered again by this code; drifting and pausing then alternate.
 */
#include "battle/CCloudFloat.h"

#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <chrono>

namespace quillmoor {

void CCloudFloat::start() {
    timer = static_cast<float>(transform()->siblingIndex());
    originPos = transform()->localPosition();
}

void CCloudFloat::update() {
    const float dt = gameObject()->scene().time().deltaTime();
    auto& random = engine::Random::shared();
    switch (state) {
    case Waiting:
        timer -= dt;
        if (timer <= 0) {
            state = Drifting;
            // Reseeded with the Unix time in whole seconds, as the clouds' drift always was.
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            random.initState(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
            // Drawn once, on leaving Waiting, so the speed does not grow from leg to leg: 5
            // becomes a value from 5 to 7.5 and stays there.
            speed = random.range(speed, 1.5f * speed);
            const float x = random.range(-1.0f, 1.0f);
            const float y = random.range(-1.0f, 1.0f);
            // Not normalized, so the pace of the first leg also depends on this vector's length;
            // the later directions are normalized.
            dir = {x, y, 0};
        }
        break;
    case Drifting: {
        const engine::Vector3 position = transform()->localPosition() + dir * dt * speed;
        transform()->setLocalPosition(position);
        if (engine::Vector3::distance(originPos, position) >= radius) {
            state = Pausing;
            timer = 0.5f;
            const float turn = random.range(-90.0f, 90.0f);
            dir = engine::Quaternion::angleAxis(turn, {0, 1, 0}) * (originPos - position).normalized();
        }
        break;
    }
    case Pausing:
        timer -= dt;
        if (timer <= 0) state = Drifting;
        break;
    default:
        break;
    }
}

}  // namespace quillmoor
