#include "battle/CEnableMoveAnimation.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace quillmoor {

void CEnableMoveAnimation::onEnable() {
    isPlayAnima = true;
    const engine::Vector3 path = pos2 - pos1;
    // No time to move in: no speed either (dividing by it would put the object at infinity).
    speed = duration > 0 ? path.magnitude() / duration : 0;
    dir = path.normalized();
    timer = duration;
    transform()->setLocalPosition(pos1);
}

void CEnableMoveAnimation::update() {
    if (!isPlayAnima) return;
    const float dt = gameObject()->scene().time().deltaTime();
    transform()->setLocalPosition(transform()->localPosition() + dir * speed * dt);
    timer -= dt;
    if (timer <= 0) {
        transform()->setLocalPosition(pos2);
        isPlayAnima = false;
    }
}

}  // namespace quillmoor
