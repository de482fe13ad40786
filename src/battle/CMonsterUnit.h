#pragma once
// A monster as an agent of the behaviour-tree runtime. Its exported tree decides what it does;
// its Lua table does every action and answers every query; this component loads the tree, ticks
// it every frame while it runs, turns each tree action into a call of a fixed-name function of
// the table (looked up once and kept), and keeps the few values the trees read directly.
//
// The tree runs from Init until a tick ends it (invalid, success or failure); with no tree (not
// initialised, or the file could not be loaded) the first tick gives invalid. A script error in
// an action abandons that frame's tick and is logged by the frame's hook; the status stays
// running and the next frame ticks again from where the tree was.
#include "battle/CMonsterConfigData.h"
#include "engine/bt/Agent.h"
#include "engine/bt/Status.h"
#include "engine/lua/LuaRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmoor {

class CMonsterUnit : public engine::bt::Agent {
    QM_COMPONENT(CMonsterUnit)
public:
    using Status = engine::bt::Status;

    const engine::bt::AgentType& agentType() const override;

    int32_t mIdleWeight1 = 0, mIdleWeight2 = 0, mIdleWeight3 = 0;
    int32_t mAtkCount = 0;  // attack actions the script completed (answers 0, 1 or 2)
    float mAttackDis = 0;
    int32_t mAttackWeight1 = 0, mAttackWeight2 = 0, mAttackWeight3 = 0;
    std::vector<float> mSkillCDList;  // game time at which each skill was last stamped
    bool mIsPatrol = false;
    int32_t mRandomAtkIndex = 0;
    float mPatrolDis = 0;
    int32_t mPatrolWeight1 = 0, mPatrolWeight2 = 0, mPatrolWeight3 = 0;
    float mDistance = 0;  // as "checkDistance" last answered
    int32_t mTrackWeight1 = 0, mTrackWeight2 = 0, mTrackWeight3 = 0;
    engine::LuaTable luaTable;
    engine::LuaFunction checkDistanceFunc, getAttackCDFunc, getCurHpRatioFunc, attack1Func, attack2Func, attack3Func,
        patrolFunc, idleFunc, trackFunc, flashToRandomPosFunc, flyFunc;
    std::string mBehaviourTreeName;
    int32_t mId = 0;
    Status _status = Status::Running;

    // Binds the monster to its table and configuration and starts its tree from the beginning.
    // The function fields are kept: functions found in an earlier table stay in use.
    void Init(engine::LuaTable lt, const CMonsterConfigData& configData);
    // Points the runtime at the exported trees (XML under the data folder); always true.
    bool InitBehavic();
    // Loads mBehaviourTreeName as the current tree (none when it cannot be loaded) and sets the
    // status running; true when the tree was loaded.
    bool InitPlayer();

    void _set_mAtkCount(int32_t value) { mAtkCount = value; }
    int32_t _get_mAtkCount() const { return mAtkCount; }
    void _set_mRandomAtkIndex(int32_t value) { mRandomAtkIndex = value; }
    int32_t _get_mRandomAtkIndex() const { return mRandomAtkIndex; }

    // Actions and queries answered by the script; without the table or the function the status
    // methods answer running, GetCurHPRatio 1, GetAttackCD 0 and CheckDistance success.
    Status Idle();
    float GetCurHPRatio();
    Status FlyIntoAir(float durationTime);
    Status Attack1(int32_t index);
    Status Attack2(int32_t index);
    Status Attack3(int32_t index);
    float GetAttackCD();
    Status CheckDistance();
    Status FlashToRandomPos(int32_t borderWidth, int32_t borderHeight, float time1, float time2, float time3);
    Status DoPatrol();
    Status Track();

    // Seconds of game time since skill `index` was stamped. An index never stamped answers the
    // game time since start, as if it had been stamped at 0. std::out_of_range for a negative one.
    float GetSkillCD(int32_t index);
    // Stamps skill `index` with the current game time, first growing the list to index + 1
    // elements (every element added gets the current time too); success. std::out_of_range for a
    // negative index.
    Status SetSkillCD(int32_t index);
    // Picks mRandomAtkIndex uniformly from leftIndex to rightIndex (both included, in either
    // order), never the current value, so two picks in a row differ. A range of one value gives
    // that value, even when it is the current one: there is no other to give.
    void RandomAtkIndex(int32_t leftIndex, int32_t rightIndex);

protected:
    void update() override;
    void onDestroy() override;
    unsigned frameHooks() const override { return HookUpdate; }

private:
    Status attack(engine::LuaFunction& function, const char* name, int32_t index);
    double gameTime() const;
    uint64_t starts_ = 0;  // InitPlayer calls, to tell a tick that outlived its tree
};

}  // namespace quillmoor
