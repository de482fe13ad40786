/*
 * Describes the battle components to the engine's component registry, so that templates can hold
 * them by name. An entry pairs strings with member pointers: field() takes values and ref() takes
 * links to other objects or components. The strings are separate from the C++ names, so renaming a
 * member does not change what templates use, while changing a string does. The work is done once
 * per process, and later calls return at once.
 */
#include "battle/BattleComponentTypes.h"

#include "battle/CAfterimage.h"
#include "battle/CAfterimageFadeOut.h"
#include "battle/CBulletRotate.h"
#include "battle/CCloudFloat.h"
#include "battle/CEnableMoveAnimation.h"
#include "battle/CEnableTrailRendererClear.h"
#include "battle/CFrameAnimation.h"
#include "battle/CLoopRotate.h"
#include "battle/CMonsterUnit.h"
#include "battle/CObstacleItem.h"
#include "battle/CParticleSystemSpeed.h"
#include "battle/CTrapJiGuangTa.h"
#include "battle/CTrapJuChi.h"
#include "battle/CTrapMoFaTa.h"
#include "battle/CTrapPenHuoTa.h"
#include "battle/CUnitComponent.h"
#include "battle/EffectNWayMotion.h"
#include "battle/NewBehaviourScript.h"
#include "battle/PrefabLightmapData.h"
#include "battle/TerrainSortingLayer.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiTypes.h"

namespace quillmoor {

void registerBattleComponentTypes() {
    // Adding a name again would make templates parsed before that stale.
    static bool done = false;
    // The script binders of CAfterimage and CBulletRotate both call this function, so repeated
    // calls are normal and have to end here, before the registry is touched.
    if (done) return;
    // Set before the work starts, so that a call made from within it would return too.
    done = true;
    engine::registerRenderTypes();
    engine::registerUiTypes();
    engine::registerPhysicsTypes();
    auto& r = engine::ComponentRegistry::instance();

    // ref() is for members that link to an object or component, such as the ObjectRef members of
    // CFrameAnimation and CEnableTrailRendererClear; numbers, flags and vectors go through
    // field().
    r.add<CUnitComponent>("CUnitComponent")
        .ref("mRenderer", &CUnitComponent::mRenderer)
        .field("rimLightTimer", &CUnitComponent::rimLightTimer)
        .field("debuffTimer", &CUnitComponent::debuffTimer);

    r.add<CTrapJuChi>("CTrapJuChi")
        .ref("head", &CTrapJuChi::head)
        .ref("end", &CTrapJuChi::end)
        .ref("juchi", &CTrapJuChi::juchi)
        .field("width", &CTrapJuChi::width)
        .field("height", &CTrapJuChi::height)
        .field("speed", &CTrapJuChi::speed)
        .field("dir", &CTrapJuChi::dir)
        .field("isLaunch", &CTrapJuChi::isLaunch)
        .ref("juchiChild", &CTrapJuChi::juchiChild)
        .ref("juchiChild_fx1", &CTrapJuChi::juchiChild_fx1)
        .ref("juchiChild_fx2", &CTrapJuChi::juchiChild_fx2);
    r.add<CTrapJiGuangTa>("CTrapJiGuangTa").field("delay", &CTrapJiGuangTa::delay);
    r.add<CTrapMoFaTa>("CTrapMoFaTa").field("delay", &CTrapMoFaTa::delay);
    r.add<CTrapPenHuoTa>("CTrapPenHuoTa")
        .field("leftValid", &CTrapPenHuoTa::leftValid)
        .field("leftDelay", &CTrapPenHuoTa::leftDelay)
        .field("rightValid", &CTrapPenHuoTa::rightValid)
        .field("rightDelay", &CTrapPenHuoTa::rightDelay)
        .field("topValid", &CTrapPenHuoTa::topValid)
        .field("topDelay", &CTrapPenHuoTa::topDelay)
        .field("bottomValid", &CTrapPenHuoTa::bottomValid)
        .field("bottomDelay", &CTrapPenHuoTa::bottomDelay)
        .ref("leftNozzle", &CTrapPenHuoTa::leftNozzle)
        .ref("rightNozzle", &CTrapPenHuoTa::rightNozzle)
        .ref("topNozzle", &CTrapPenHuoTa::topNozzle)
        .ref("bottomNozzle", &CTrapPenHuoTa::bottomNozzle);
    // There are no fields to fill, yet the entry is needed for a template to hold the component.
    r.add<CObstacleItem>("CObstacleItem");

    r.add<CParticleSystemSpeed>("CParticleSystemSpeed").field("isInited", &CParticleSystemSpeed::isInited);
    // lastCombinedTime is a template field but not a script property: registerCAfterimage binds
    // only the other three.
    r.add<CAfterimage>("CAfterimage")
        .field("isValid", &CAfterimage::isValid)
        .field("interval", &CAfterimage::interval)
        .field("lifeCycle", &CAfterimage::lifeCycle)
        .field("lastCombinedTime", &CAfterimage::lastCombinedTime);
    // start() overwrites startTime with the current game time, so of these two only lifeCycle
    // keeps a value given by a template.
    r.add<CAfterimageFadeOut>("CAfterimageFadeOut")
        .field("lifeCycle", &CAfterimageFadeOut::lifeCycle)
        .field("startTime", &CAfterimageFadeOut::startTime);
    // onEnable() draws a new axis at each activation, which replaces a dir given earlier.
    r.add<CBulletRotate>("CBulletRotate").field("dir", &CBulletRotate::dir);
    r.add<CLoopRotate>("CLoopRotate").field("axis", &CLoopRotate::axis).field("speed", &CLoopRotate::speed);
    // start() replaces timer and originPos with the sibling index and the local position. The
    // other fields keep their values; a state of 1 skips the waiting, and with it the random draw
    // of speed and direction.
    r.add<CCloudFloat>("CCloudFloat")
        .field("radius", &CCloudFloat::radius)
        .field("speed", &CCloudFloat::speed)
        .field("state", &CCloudFloat::state)
        .field("timer", &CCloudFloat::timer)
        .field("dir", &CCloudFloat::dir)
        .field("originPos", &CCloudFloat::originPos);
    // Only pos1, pos2 and duration shape the movement: onEnable() computes speed, dir and timer
    // from them and sets isPlayAnima. With points 6 units apart and a duration of 2, speed becomes
    // 3.
    r.add<CEnableMoveAnimation>("CEnableMoveAnimation")
        .field("pos1", &CEnableMoveAnimation::pos1)
        .field("pos2", &CEnableMoveAnimation::pos2)
        .field("duration", &CEnableMoveAnimation::duration)
        .field("isPlayAnima", &CEnableMoveAnimation::isPlayAnima)
        .field("speed", &CEnableMoveAnimation::speed)
        .field("dir", &CEnableMoveAnimation::dir)
        .field("timer", &CEnableMoveAnimation::timer);
    r.add<CEnableTrailRendererClear>("CEnableTrailRendererClear").ref("tr", &CEnableTrailRendererClear::tr);
    // Templates hold sprite names under ActionArray, while the C++ member of that name holds the
    // loaded sprites. The getter and setter bridge the two: setActionNames() fills both lists, so
    // writing the member directly would leave actionNames() out of step.
    r.add<CFrameAnimation>("CFrameAnimation")
        .field("ActionArray", &CFrameAnimation::actionNames, &CFrameAnimation::setActionNames)
        .ref("effectImg", &CFrameAnimation::effectImg)
        .field("isLoop", &CFrameAnimation::isLoop)
        .field("stopBtn", &CFrameAnimation::stopBtn)
        .field("NowFrameIndex", &CFrameAnimation::NowFrameIndex)
        .field("AnimTimer", &CFrameAnimation::AnimTimer)
        .field("AnimSpeed", &CFrameAnimation::AnimSpeed)
        .field("AnimTimeInterval", &CFrameAnimation::AnimTimeInterval);
    r.add<EffectNWayMotion>("EffectNWayMotion")
        .field("DirectionWay", &EffectNWayMotion::DirectionWay)
        .ref("WayChild", &EffectNWayMotion::WayChild)
        .field("stopEffectsTime", &EffectNWayMotion::stopEffectsTime)
        .ref("effectRoot", &EffectNWayMotion::effectRoot);
    r.add<PrefabLightmapData>("PrefabLightmapData");
    r.add<TerrainSortingLayer>("TerrainSortingLayer").field("layer", &TerrainSortingLayer::layer);
    r.add<NewBehaviourScript>("NewBehaviourScript")
        .field("angles", &NewBehaviourScript::angles)
        .ref("target", &NewBehaviourScript::target)
        .field("rotateSpeed", &NewBehaviourScript::rotateSpeed);
    // The monster agent: its weights, ranges and counters, which its trees read.
    using M = CMonsterUnit;
    // The weights come in threes for idle, attack, patrol and track. CMonsterConfigData carries
    // the idle, patrol and track ones but no attack weights.
    r.add<M>("CMonsterUnit")
        .field("mIdleWeight1", &M::mIdleWeight1)
        .field("mIdleWeight2", &M::mIdleWeight2)
        .field("mIdleWeight3", &M::mIdleWeight3)
        .field("mAtkCount", &M::mAtkCount)
        .field("mAttackDis", &M::mAttackDis)
        .field("mAttackWeight1", &M::mAttackWeight1)
        .field("mAttackWeight2", &M::mAttackWeight2)
        .field("mAttackWeight3", &M::mAttackWeight3)
        .field("mSkillCDList", &M::mSkillCDList)
        .field("mIsPatrol", &M::mIsPatrol)
        .field("mRandomAtkIndex", &M::mRandomAtkIndex)
        .field("mPatrolDis", &M::mPatrolDis)
        .field("mPatrolWeight1", &M::mPatrolWeight1)
        .field("mPatrolWeight2", &M::mPatrolWeight2)
        .field("mPatrolWeight3", &M::mPatrolWeight3)
        .field("mDistance", &M::mDistance)
        .field("mTrackWeight1", &M::mTrackWeight1)
        .field("mTrackWeight2", &M::mTrackWeight2)
        .field("mTrackWeight3", &M::mTrackWeight3)
        .field("mBehaviourTreeName", &M::mBehaviourTreeName)
        .field("mId", &M::mId);
}

}  // namespace quillmoor
