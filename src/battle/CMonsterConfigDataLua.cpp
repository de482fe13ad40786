/*
 * Exposes the plain configuration record to scripts, which can create one and fill in its fields.
 * Unlike registerCAfterimage, it registers no component types first, because the record is not a
 * component.
 */
#include "battle/CMonsterConfigDataLua.h"

#include "battle/CMonsterConfigData.h"
#include "engine/lua/ClassBinder.h"

namespace quillmoor {

void registerCMonsterConfigData(engine::LuaState& lua) {
    using C = CMonsterConfigData;
    // Each member pointer is given twice, once for reading and once for writing. A new record
    // starts from the struct's own initialisers, so a field that a script leaves out stays 0 or
    // empty.
    engine::ClassBinder<C>(lua, "CMonsterConfigData")
        .constructor<>()
        .property("mId", &C::mId, &C::mId)
        .property("mBehaviourTreeName", &C::mBehaviourTreeName, &C::mBehaviourTreeName)
        .property("mAtkRange", &C::mAtkRange, &C::mAtkRange)
        .property("mPatrolRange", &C::mPatrolRange, &C::mPatrolRange)
        .property("mIdleWeight1", &C::mIdleWeight1, &C::mIdleWeight1)
        .property("mIdleWeight2", &C::mIdleWeight2, &C::mIdleWeight2)
        .property("mIdleWeight3", &C::mIdleWeight3, &C::mIdleWeight3)
        .property("mPatrolWeight1", &C::mPatrolWeight1, &C::mPatrolWeight1)
        .property("mPatrolWeight2", &C::mPatrolWeight2, &C::mPatrolWeight2)
        .property("mPatrolWeight3", &C::mPatrolWeight3, &C::mPatrolWeight3)
        .property("mTrackWeight1", &C::mTrackWeight1, &C::mTrackWeight1)
        .property("mTrackWeight2", &C::mTrackWeight2, &C::mTrackWeight2)
        .property("mTrackWeight3", &C::mTrackWeight3, &C::mTrackWeight3);
}

}  // namespace quillmoor
