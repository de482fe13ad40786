#pragma once
// The saw blade: after Init it runs its blade `juchi` back and forth between the markers `head`
// and `end` (siblings of the blade, compared in their parent's space) along local x when the
// track is wider than high and along local z otherwise, reflecting at each end; spins the blade's
// child 0 and shows child 2 while moving forward and child 1 while moving backward. The blade's
// contacts reach the script table through its CUnitComponent.
#include "engine/base/Math.h"
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <cstdint>

namespace quillmoor {

class CTrapJuChi : public engine::Component {
    QM_COMPONENT(CTrapJuChi)
public:
    engine::ObjectRef<engine::Transform> head;
    engine::ObjectRef<engine::Transform> end;
    engine::ObjectRef<engine::Transform> juchi;
    int32_t width = 0;
    int32_t height = 0;
    float speed = 0;  // signed, local units per second; positive runs toward `end`
    engine::Vector3 dir{0, 0, 0};  // kept for the scripts
    bool isLaunch = false;
    engine::ObjectRef<engine::Transform> juchiChild;      // juchi's child 0, spins
    engine::ObjectRef<engine::Transform> juchiChild_fx1;  // child 2, shown moving forward
    engine::ObjectRef<engine::Transform> juchiChild_fx2;  // child 1, shown moving backward

    // Starts the blade and binds its unit component to `lt`. A trap whose markers or blade are
    // missing, or whose blade lacks three children, a box collider or a unit component, is not
    // started: a std::runtime_error names what is missing.
    void Init(engine::LuaTable lt);

protected:
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }
};

}  // namespace quillmoor
