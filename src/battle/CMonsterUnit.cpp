/*
 * Connects a behaviour tree to a monster's Lua table. monsterType publishes the fields and methods
 * to the tree runtime; update ticks the tree, the tree calls those methods, and most of them go
 * through callScript, whose number becomes a status or a stored value. Skill stamps and the random
 * attack index are handled here without the script. Init has to come first, since it supplies the
 * table and loads the tree. A later Init, even one made from inside a tick, starts the tree over,
 * and starts_ lets update notice that.
 */
#include "battle/CMonsterUnit.h"

#include "app/StoragePaths.h"
#include "engine/base/Random.h"
#include "engine/bt/AgentType.h"
#include "engine/bt/TreeLibrary.h"
#include "engine/lua/LuaError.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillmoor {
namespace {

using engine::bt::Status;

// Out of line, so that the calls, which every tick makes, carry none of the message's making.
[[noreturn, gnu::cold, gnu::noinline]] void throwBadResult(const char* name) {
    throw engine::LuaError(std::string("bad result from ") + name + ": number expected, got nil", "");
}

// The call pattern of every action: the table must be set, the function is looked up in it on
// first use and kept, and one protected call with the table first reads one number. False when
// the table or the function is missing.
template <class... A>
bool callScript(const engine::LuaTable& table, engine::LuaFunction& function, const char* name, double& answer,
                A... arguments) {
    if (!table.isSet()) return false;
    // Only a found function is kept; a missing one is looked up again on the next call, so a
    // script may define it late.
    if (!function.isSet()) function = table.getFunction(name);
    if (!function.isSet()) return false;
    std::optional<double> result = function.call<std::optional<double>>(table, arguments...);
    // Thrown before answer is written, so a caller's preset value changes only on a real number.
    if (!result) throwBadResult(name);
    answer = *result;
    return true;
}

// A missing script gives Running rather than Failure, so the tree sees an unfinished action, not a
// failed one.
template <class... A>
Status statusAction(const engine::LuaTable& table, engine::LuaFunction& function, const char* name, A... arguments) {
    double answer = 0;
    if (!callScript(table, function, name, answer, arguments...)) return Status::Running;
    return engine::bt::statusFromAnswer(answer);
}

const engine::bt::AgentType& monsterType() {
    // The static's initialiser runs once, on the first call, so the type is registered a single
    // time and later calls just return the pointer.
    static const engine::bt::AgentType* type = [] {
        using C = CMonsterUnit;
        engine::bt::AgentType::add<C>("CMonsterUnit")
            .property("mIdleWeight1", &C::mIdleWeight1)
            .property("mIdleWeight2", &C::mIdleWeight2)
            .property("mIdleWeight3", &C::mIdleWeight3)
            .property("mAtkCount", &C::_get_mAtkCount, &C::_set_mAtkCount)
            .property("mAttackDis", &C::mAttackDis)
            .property("mAttackWeight1", &C::mAttackWeight1)
            .property("mAttackWeight2", &C::mAttackWeight2)
            .property("mAttackWeight3", &C::mAttackWeight3)
            .property("mSkillCDList", &C::mSkillCDList)
            .property("mIsPatrol", &C::mIsPatrol)
            .property("mRandomAtkIndex", &C::_get_mRandomAtkIndex, &C::_set_mRandomAtkIndex)
            .property("mPatrolDis", &C::mPatrolDis)
            .property("mPatrolWeight1", &C::mPatrolWeight1)
            .property("mPatrolWeight2", &C::mPatrolWeight2)
            .property("mPatrolWeight3", &C::mPatrolWeight3)
            .property("mDistance", &C::mDistance)
            .property("mTrackWeight1", &C::mTrackWeight1)
            .property("mTrackWeight2", &C::mTrackWeight2)
            .property("mTrackWeight3", &C::mTrackWeight3)
            .method("Idle", &C::Idle)
            .method("GetCurHPRatio", &C::GetCurHPRatio)
            .method("FlyIntoAir", &C::FlyIntoAir, {"durationTime"})
            .method("Attack1", &C::Attack1, {"index"})
            .method("Attack2", &C::Attack2, {"index"})
            .method("Attack3", &C::Attack3, {"index"})
            .method("GetSkillCD", &C::GetSkillCD, {"index"})
            .method("GetAttackCD", &C::GetAttackCD)
            .method("CheckDistance", &C::CheckDistance)
            .method("SetSkillCD", &C::SetSkillCD, {"index"})
            .method("RandomAtkIndex", &C::RandomAtkIndex, {"leftIndex", "rightIndex"})
            .method("FlashToRandomPos", &C::FlashToRandomPos, {"borderWidth", "borderHeight", "time1", "time2", "time3"})
            .method("DoPatrol", &C::DoPatrol)
            .method("Track", &C::Track);
        return engine::bt::AgentType::find("CMonsterUnit");
    }();
    return *type;
}

// Must run before the cast to size_t: -1 would become the largest value, i + 1 in SetSkillCD would
// wrap to 0, and the resize would empty the list.
void checkIndex(const char* method, int32_t index) {
    if (index < 0) throw std::out_of_range(std::string(method) + ": skill index " + std::to_string(index) + " is negative");
}

}  // namespace

const engine::bt::AgentType& CMonsterUnit::agentType() const { return monsterType(); }

// Fields not assigned here, such as mAtkCount, mSkillCDList, mIsPatrol and the attack weights,
// keep their values through a repeated Init.
void CMonsterUnit::Init(engine::LuaTable lt, const CMonsterConfigData& configData) {
    luaTable = std::move(lt);
    mId = configData.mId;
    mAttackDis = configData.mAtkRange;
    mPatrolDis = configData.mPatrolRange;
    mBehaviourTreeName = configData.mBehaviourTreeName;
    mIdleWeight1 = configData.mIdleWeight1;
    mIdleWeight2 = configData.mIdleWeight2;
    mIdleWeight3 = configData.mIdleWeight3;
    mPatrolWeight1 = configData.mPatrolWeight1;
    mPatrolWeight2 = configData.mPatrolWeight2;
    mPatrolWeight3 = configData.mPatrolWeight3;
    mTrackWeight1 = configData.mTrackWeight1;
    mTrackWeight2 = configData.mTrackWeight2;
    mTrackWeight3 = configData.mTrackWeight3;
    // The folder and format must be set before InitPlayer loads the tree, and mBehaviourTreeName
    // must already be copied.
    InitBehavic();
    InitPlayer();
}

bool CMonsterUnit::InitBehavic() {
    auto& library = engine::bt::TreeLibrary::shared();
    library.setFolder(StoragePaths::BehaviacExportedFilePath());
    library.setFormat(engine::bt::TreeFormat::Xml);
    return true;
}

bool CMonsterUnit::InitPlayer() {
    ++starts_;
    clearTree();
    bool loaded = loadTree(mBehaviourTreeName);
    // Set even when loading failed, so that update makes the one tick that reports the missing
    // tree.
    _status = Status::Running;
    return loaded;
}

void CMonsterUnit::update() {
    if (_status != Status::Running) return;
    // Example: starts_ is 1, an action's script calls Init and it becomes 2; the old tick may
    // return Success, but 1 differs from 2, so the Running set by InitPlayer stands.
    const uint64_t starts = starts_;
    Status status = tick();  // a script error leaves here: the status stays running
    // An action that called Init has started the tree again: that tick's end is not this run's.
    if (starts == starts_) _status = status;
}

void CMonsterUnit::onDestroy() {
    luaTable.release();
    // The list names every LuaFunction field of the class; a new one has to be added here to be
    // released with the others.
    for (engine::LuaFunction* f : {&checkDistanceFunc, &getAttackCDFunc, &getCurHpRatioFunc, &attack1Func, &attack2Func,
                                   &attack3Func, &patrolFunc, &idleFunc, &trackFunc, &flashToRandomPosFunc, &flyFunc})
        f->release();
}

double CMonsterUnit::gameTime() const { return gameObject()->scene().time().time(); }

Status CMonsterUnit::Idle() { return statusAction(luaTable, idleFunc, "idleBehaviour"); }

float CMonsterUnit::GetCurHPRatio() {
    // The preset stands when the script cannot answer, so a monster without the function counts as
    // having full health.
    double answer = 1.0;
    callScript(luaTable, getCurHpRatioFunc, "getCurHpRatio", answer);
    return static_cast<float>(answer);
}

Status CMonsterUnit::FlyIntoAir(float durationTime) { return statusAction(luaTable, flyFunc, "flyBehaviour", durationTime); }

// Shared by the three attacks. The count rises once per finished attack: answers of running,
// running, success over three ticks add 1. A missing function or a script error leaves before the
// increment.
Status CMonsterUnit::attack(engine::LuaFunction& function, const char* name, int32_t index) {
    double answer = 0;
    if (!callScript(luaTable, function, name, answer, index)) return Status::Running;
    Status status = engine::bt::statusFromAnswer(answer);
    if (status != Status::Running) ++mAtkCount;
    return status;
}

Status CMonsterUnit::Attack1(int32_t index) { return attack(attack1Func, "attack1Behaviour", index); }
Status CMonsterUnit::Attack2(int32_t index) { return attack(attack2Func, "attack2Behaviour", index); }
Status CMonsterUnit::Attack3(int32_t index) { return attack(attack3Func, "attack3Behaviour", index); }

float CMonsterUnit::GetAttackCD() {
    double answer = 0.0;
    callScript(luaTable, getAttackCDFunc, "getAttackCDTimer", answer);
    return static_cast<float>(answer);
}

Status CMonsterUnit::CheckDistance() {
    double answer = 0;
    // Without an answer the previous mDistance stays, and the tree still moves on.
    if (callScript(luaTable, checkDistanceFunc, "checkDistance", answer)) mDistance = static_cast<float>(answer);
    return Status::Success;
}

Status CMonsterUnit::FlashToRandomPos(int32_t borderWidth, int32_t borderHeight, float time1, float time2, float time3) {
    return statusAction(luaTable, flashToRandomPosFunc, "flashToRandomPosBehaviour", borderWidth, borderHeight, time1,
                        time2, time3);
}

Status CMonsterUnit::DoPatrol() { return statusAction(luaTable, patrolFunc, "doPatrolBehaviour"); }
Status CMonsterUnit::Track() { return statusAction(luaTable, trackFunc, "trackBehaviour"); }

float CMonsterUnit::GetSkillCD(int32_t index) {
    checkIndex("GetSkillCD", index);
    const double now = gameTime();
    const auto i = static_cast<size_t>(index);
    return static_cast<float>(i < mSkillCDList.size() ? now - mSkillCDList[i] : now);
}

Status CMonsterUnit::SetSkillCD(int32_t index) {
    checkIndex("SetSkillCD", index);
    const auto now = static_cast<float>(gameTime());
    const auto i = static_cast<size_t>(index);
    if (i < mSkillCDList.size()) mSkillCDList[i] = now;
    else mSkillCDList.resize(i + 1, now);
    return Status::Success;
}

void CMonsterUnit::RandomAtkIndex(int32_t leftIndex, int32_t rightIndex) {
    const int32_t lo = std::min(leftIndex, rightIndex), hi = std::max(leftIndex, rightIndex);
    auto& random = engine::Random::shared();
    // Handled first because the draw below would otherwise be from an empty range.
    if (lo == hi) {
        mRandomAtkIndex = lo;
    } else if (mRandomAtkIndex >= lo && mRandomAtkIndex <= hi) {
        // One draw among the others: [lo, hi) with the current value's place skipped.
        int32_t pick = random.range(lo, hi);
        // Example: range 1 to 3 with current value 2 draws 1 or 2; 1 stays 1 and 2 becomes 3, each
        // equally likely.
        mRandomAtkIndex = pick >= mRandomAtkIndex ? pick + 1 : pick;
    } else if (hi < std::numeric_limits<int32_t>::max()) {
        mRandomAtkIndex = random.range(lo, hi + 1);
    } else {
        // hi + 1 would overflow here, so the range is drawn one lower and the result shifted up by
        // one.
        mRandomAtkIndex = random.range(lo - 1, hi) + 1;  // lo > INT32_MIN here, as lo < current
    }
}

}  // namespace quillmoor
