/*
 * Moves a blade along one axis between two markers, turning it back at each end. Init checks the
 * parts, remembers the blade's children and sets isLaunch, without which update does nothing. The
 * sign of speed carries the direction from frame to frame.
 */
#include "battle/CTrapJuChi.h"

#include "battle/CUnitComponent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace quillmoor {
namespace {

void setActive(const engine::ObjectRef<engine::Transform>& t, bool active) {
    if (auto* transform = t.get()) transform->gameObject()->setActive(active);
}

}  // namespace

void CTrapJuChi::Init(engine::LuaTable lt) {
    auto missing = [this](const std::string& what) {
        return std::runtime_error("the saw blade '" + gameObject()->name() + "' cannot start: " + what);
    };
    if (!head) throw missing("head is not set");
    if (!end) throw missing("end is not set");
    engine::Transform* blade = juchi.get();
    if (!blade) throw missing("juchi is not set");
    if (blade->childCount() < 3)
        throw missing("juchi has " + std::to_string(blade->childCount()) + " children, 3 needed");
    auto* bladeCollider = blade->gameObject()->getComponent<engine::BoxCollider>();
    if (!bladeCollider) throw missing("juchi has no BoxCollider");
    auto* unit = blade->gameObject()->getComponent<CUnitComponent>();
    if (!unit) throw missing("juchi has no CUnitComponent");

    // Nothing is changed until every check has passed, so a throw leaves the trap as it was.
    isLaunch = true;
    juchiChild = blade->child(0);
    juchiChild_fx1 = blade->child(2);
    juchiChild_fx2 = blade->child(1);
    bladeCollider->setEnabled(true);
    // Only the moving blade collides.
    if (auto* own = gameObject()->getComponent<engine::BoxCollider>()) own->setEnabled(false);
    unit->Init(std::move(lt));
}

void CTrapJuChi::update() {
    if (!isLaunch) return;
    engine::Transform* blade = juchi.get();
    engine::Transform* start = head.get();
    engine::Transform* finish = end.get();
    // The parts can vanish after Init; the frame is then skipped.
    if (!blade || !start || !finish) return;
    const float dt = gameObject()->scene().time().deltaTime();
    const float step = speed * dt;
    const bool alongX = width > height;
    auto coordinate = [alongX](engine::Vector3 v) { return alongX ? v.x : v.z; };
    float p = coordinate(blade->localPosition()) + step;
    if (speed > 0) {
        setActive(juchiChild_fx1, true);
        setActive(juchiChild_fx2, false);
        const float e = coordinate(finish->localPosition());
        if (p > e) {
            speed = -speed;
            // Mirrors the overshoot back inside the track: with the end at 10 and p at 10.5, the
            // blade lands on 9.5 and no travel is lost.
            p = 2 * e - p;
        }
    } else {
        // A speed of 0 also comes here and shows the backward effect.
        setActive(juchiChild_fx1, false);
        setActive(juchiChild_fx2, true);
        const float h = coordinate(start->localPosition());
        if (p < h) {
            speed = -speed;
            p = 2 * h - p;
        }
    }
    engine::Vector3 position = blade->localPosition();
    (alongX ? position.x : position.z) = p;
    blade->setLocalPosition(position);
    if (auto* spinning = juchiChild.get()) {
        engine::Vector3 angles = spinning->localEulerAngles();
        // 720 degrees, two full turns, per unit travelled. speed may just have been reversed
        // above, so the spin turns round in the same frame, while the effects follow on the next
        // one.
        angles.z -= speed * dt * 720;
        spinning->setLocalEulerAngles(angles);
    }
}

}  // namespace quillmoor
