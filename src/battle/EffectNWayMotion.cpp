/*
 * Sends out a fan of copies that fly straight for a fixed time after each activation. onEnable
 * sets the timer and lets buildWayMotion place and turn the copies, making those still lacking;
 * update then moves them until the timer is used up, and onDisable cuts the flight short.
 */
#include "battle/EffectNWayMotion.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace quillmoor {

void EffectNWayMotion::onEnable() {
    stopEffectsTime = 3.0f;
    buildWayMotion();
}

void EffectNWayMotion::onDisable() { stopEffectsTime = 0; }

void EffectNWayMotion::buildWayMotion() {
    engine::Transform* way = WayChild.get();
    if (!way) {
        engine::log::info("WayChild is Null!");
        return;
    }
    engine::Scene& scene = gameObject()->scene();
    if (!effectRoot) {
        engine::GameObject* root = engine::GameObject::create(scene, "effectRoot");
        root->transform()->setParent(transform(), false);
        effectRoot = root;
    }
    // Also keeps the division below from dividing by zero.
    if (DirectionWay < 1) return;
    const int32_t step = 360 / DirectionWay;  // whole degrees: 7 ways are 51 degrees apart
    const engine::Vector3 position = transform()->position();
    const float heading = transform()->localEulerAngles().y;
    for (int32_t i = 0; i < DirectionWay; ++i) {
        // With 4 ways and a heading of 30 the copies face 30, 120, 210 and 300 degrees.
        const engine::Quaternion rotation = engine::Quaternion::euler({0, static_cast<float>(step * i) + heading, 0});
        engine::Transform* element = nullptr;
        // An entry's place in the list is its way number, so a lost copy keeps its slot and is not
        // remade.
        if (static_cast<size_t>(i) < effectTransList.size()) {
            element = effectTransList[static_cast<size_t>(i)].get();
            if (element) element->setRotation(rotation);
        } else {
            engine::GameObject* copy = scene.instantiate(*way->gameObject(), effectRoot->transform());
            element = copy->transform();
            element->setPosition(position);
            element->setRotation(rotation);
            effectTransList.emplace_back(element);
        }
        // A copy destroyed by someone else leaves its heading empty.
        if (!element) continue;
        // Lets WayChild itself stay inactive and serve only as the template.
        element->gameObject()->setActive(true);
        element->setPosition(position);
    }
}

void EffectNWayMotion::update() {
    if (!(stopEffectsTime > 0)) return;
    const float dt = gameObject()->scene().time().deltaTime();
    stopEffectsTime -= dt;
    for (const auto& ref : effectTransList)
        if (auto* element = ref.get()) {
            const engine::Vector3 forward = element->rotation() * engine::Vector3{0, 0, 1};
            element->setPosition(element->position() + forward * (10 * dt));
        }
}

}  // namespace quillmoor
