// What scripts see of CMonsterUnit: Init, the tree's methods, the accessors of mAtkCount and
// mRandomAtkIndex, and the other stored values read and written. Its base is the runtime's
// agent class, Engine.Agent.
#include "battle/CMonsterUnitLua.h"

#include "battle/BattleComponentTypes.h"

#include "battle/CMonsterConfigData.h"
#include "battle/CMonsterUnit.h"
#include "engine/bt/Agent.h"
#include "engine/lua/ClassBinder.h"
#include "engine/scene/ComponentRegistry.h"

#include <memory>
#include <stdexcept>

namespace quillmoor {

// Builds the script class separately from the property and method list in monsterType. Neither
// list feeds the other, so a member meant for both trees and scripts has to be added in both
// places, with its name spelled the same if they are to agree.
void registerCMonsterUnit(engine::LuaState& lua) {
    // The trap registrations begin with the same call, so it has to bear being repeated.
    registerBattleComponentTypes();
    using C = CMonsterUnit;
    // The tree and the scripts work on the same object: a script that calls SetSkillCD or writes
    // mDistance changes what the tree reads next. InitBehavic, InitPlayer, mBehaviourTreeName and
    // _status are not bound, which leaves Init as the script's way to restart a tree.
    engine::ClassBinder<C>(lua, "CMonsterUnit")
        .base<engine::bt::Agent>()
        .componentClass()
        .function("_set_mAtkCount", &C::_set_mAtkCount, {"value"})
        .function("_get_mAtkCount", &C::_get_mAtkCount)
        .function("_set_mRandomAtkIndex", &C::_set_mRandomAtkIndex, {"value"})
        .function("_get_mRandomAtkIndex", &C::_get_mRandomAtkIndex)
        .function("Idle", &C::Idle)
        .function("GetCurHPRatio", &C::GetCurHPRatio)
        .function("FlyIntoAir", &C::FlyIntoAir, {"durationTime"})
        .function("Attack1", &C::Attack1, {"index"})
        .function("Attack3", &C::Attack3, {"index"})
        .function("Attack2", &C::Attack2, {"index"})
        .function("GetSkillCD", &C::GetSkillCD, {"index"})
        .function("GetAttackCD", &C::GetAttackCD)
        .function("CheckDistance", &C::CheckDistance)
        .function("SetSkillCD", &C::SetSkillCD, {"index"})
        .function("RandomAtkIndex", &C::RandomAtkIndex, {"leftIndex", "rightIndex"})
        .function("FlashToRandomPos", &C::FlashToRandomPos, {"borderWidth", "borderHeight", "time1", "time2", "time3"})
        .function("DoPatrol", &C::DoPatrol)
        .function("Track", &C::Track)
        .function(
            "Init",
            [](C& monster, engine::LuaTable lt, std::shared_ptr<CMonsterConfigData> configData) {
                // Checked before the dereference below and before the monster is touched, so a
                // refused call leaves its table, values and current tree as they were.
                if (!configData) throw std::invalid_argument("configData is nil");
                // Init copies the values it needs out of the configuration and keeps no pointer to
                // it. Later changes to configData therefore reach the monster only through another
                // Init, which also starts its tree from the beginning.
                monster.Init(std::move(lt), *configData);
            },
            {"lt", "configData"})
        .property("mIdleWeight1", &C::mIdleWeight1, &C::mIdleWeight1)
        .property("mIdleWeight2", &C::mIdleWeight2, &C::mIdleWeight2)
        .property("mIdleWeight3", &C::mIdleWeight3, &C::mIdleWeight3)
        .property("mAttackDis", &C::mAttackDis, &C::mAttackDis)
        .property("mAttackWeight1", &C::mAttackWeight1, &C::mAttackWeight1)
        .property("mAttackWeight2", &C::mAttackWeight2, &C::mAttackWeight2)
        .property("mAttackWeight3", &C::mAttackWeight3, &C::mAttackWeight3)
        .property("mSkillCDList", &C::mSkillCDList, &C::mSkillCDList)
        .property("mIsPatrol", &C::mIsPatrol, &C::mIsPatrol)
        .property("mPatrolDis", &C::mPatrolDis, &C::mPatrolDis)
        .property("mPatrolWeight1", &C::mPatrolWeight1, &C::mPatrolWeight1)
        .property("mPatrolWeight2", &C::mPatrolWeight2, &C::mPatrolWeight2)
        .property("mPatrolWeight3", &C::mPatrolWeight3, &C::mPatrolWeight3)
        .property("mDistance", &C::mDistance, &C::mDistance)
        .property("mTrackWeight1", &C::mTrackWeight1, &C::mTrackWeight1)
        .property("mTrackWeight2", &C::mTrackWeight2, &C::mTrackWeight2)
        .property("mTrackWeight3", &C::mTrackWeight3, &C::mTrackWeight3);
}

}  // namespace quillmoor
