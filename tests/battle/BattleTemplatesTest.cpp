// Battle objects built from templates: a saw-blade trap with its markers, blade and unit component
// referenced by path, started from a script through the bound members; and what scripts see of
// the effect classes.
#include "BattleFixture.h"
#include "battle/BattleComponentTypes.h"
#include "battle/CAfterimage.h"
#include "battle/CTrapJuChi.h"
#include "battle/CUnitComponent.h"
#include "battle/NewBehaviourScript.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTemplate.h"

#include <string>
#include <utility>
#include <vector>

namespace quillmoor {
namespace {

// Gives the template tests a scene, a Lua state and a captured log from the base fixture, and adds
// the battle component types so that JSON can name them by their type strings.
class BattleTemplatesTest : public testing::BattleFixture {
protected:
    // Registration has to come before the first parse, since templates find component types by
    // name. The constructor runs again for each test while the registry is one shared instance, so
    // registering the same types repeatedly must stay harmless.
    BattleTemplatesTest() { registerBattleComponentTypes(); }
    // Parses the JSON and instantiates it into the fixture's scene. A parse error is reported with
    // its text but does not stop the test; the result is then null, so a caller has to check it
    // before dereferencing.
    engine::GameObject* build(const std::string& json) {
        auto parsed = engine::ObjectTemplate::parse(json);
        EXPECT_TRUE(parsed.error.empty()) << parsed.error;
        return parsed.value ? parsed.value->instantiate(scene()) : nullptr;
    }
};

// The blade starts at x = 9.5, half a unit short of the end marker at 10. One 0.5 s frame at speed
// 2 would carry it a whole unit, past the marker; instead the speed is expected to flip to -2 and
// x to stay at 9.5.
TEST_F(BattleTemplatesTest, ASawBladeFromATemplateRunsOnceItsScriptStartsIt) {
    auto* trap = build(R"({"name": "SawTrap",
      "components": [{"type": "BoxCollider"},
                     {"type": "CTrapJuChi", "fields": {"head": {"ref": "head"}, "end": {"ref": "end"},
                      "juchi": {"ref": "juchi"}, "width": 5, "height": 1, "speed": 2, "dir": [1, 0, 0]}}],
      "children": [
        {"name": "head", "transform": {"position": [0, 0, 0]}},
        {"name": "end", "transform": {"position": [10, 0, 0]}},
        {"name": "juchi", "transform": {"position": [9.5, 0, 0]},
         "components": [{"type": "BoxCollider", "enabled": false},
                        {"type": "CUnitComponent"}],
         "children": [{"name": "blade"}, {"name": "back"}, {"name": "front"}]}]})");
    ASSERT_NE(trap, nullptr);
    lua_.globals().set("trapObject", trap);
    // The field named end is read as saw['end'] because end is a Lua keyword and saw.end would not
    // parse. The values are collected before Init, so they show what the template set and not what
    // Init may change.
    run(R"(
local saw = trapObject:getComponent('CTrapJuChi')
seen = saw.width .. ' ' .. saw.height .. ' ' .. saw.speed .. ' ' .. saw['end'].gameObject.name .. ' ' .. saw.dir.x
saw:Init({ name = 'saw' })
)");
    EXPECT_EQ(lua_.globals().get<std::string>("seen"), "5 1 2 end 1");
    frames(1, 0.5f);
    auto* saw = trap->getComponent<CTrapJuChi>();
    EXPECT_FLOAT_EQ(saw->speed, -2);
    EXPECT_FLOAT_EQ(saw->juchi->localPosition().x, 9.5f);
    // The script called Init on the trap alone, so a table found in the blade's unit component
    // shows that the trap's Init passed one on.
    EXPECT_TRUE(saw->juchi->gameObject()->getComponent<CUnitComponent>()->luaTable.isSet());
}

// The blade here has its unit component and three children but no BoxCollider, which leaves the
// collider as the reason the message must give.
TEST_F(BattleTemplatesTest, ABrokenSawBladeIsAScriptErrorAtItsInit) {
    auto* trap = build(R"({"name": "SawTrap",
      "components": [{"type": "CTrapJuChi", "fields": {"head": {"ref": ""}, "end": {"ref": ""},
                      "juchi": {"ref": "juchi"}}}],
      "children": [{"name": "juchi", "components": [{"type": "CUnitComponent"}],
                    "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}]}]})");
    lua_.globals().set("trapObject", trap);
    // pcall turns the raised error into two globals that C++ can inspect; without it the error
    // would leave the script and message would stay unset.
    run("ok, message = pcall(function() trapObject:getComponent('CTrapJuChi'):Init({}) end)");
    EXPECT_FALSE(lua_.globals().get<bool>("ok"));
    const auto message = lua_.globals().get<std::string>("message");
    // Both parts matter to a script author: the bound method that failed and the reason it gave.
    EXPECT_NE(message.find("CTrapJuChi.Init"), std::string::npos) << message;
    EXPECT_NE(message.find("juchi has no BoxCollider"), std::string::npos) << message;
}

TEST_F(BattleTemplatesTest, EffectsTakeTheirFieldsFromTemplatesAndAfterImageSettingsReachScripts) {
    // The child shard is inactive, yet the references to it must still resolve, as the check on
    // target at the end confirms.
    auto* hero = build(R"({"name": "Hero",
      "components": [{"type": "CAfterimage", "fields": {"isValid": true, "interval": 0.25, "lifeCycle": 1.5}},
                     {"type": "CBulletRotate"},
                     {"type": "CLoopRotate", "fields": {"axis": [0, 1, 0], "speed": 90}},
                     {"type": "CCloudFloat", "fields": {"radius": 2, "speed": 1}},
                     {"type": "CEnableMoveAnimation", "fields": {"pos1": [0, 0, 0], "pos2": [0, 4, 0], "duration": 1}},
                     {"type": "EffectNWayMotion", "fields": {"DirectionWay": 4, "WayChild": {"ref": "shard"}}},
                     {"type": "TerrainSortingLayer", "fields": {"layer": 1}},
                     {"type": "CEnableTrailRendererClear"}, {"type": "CParticleSystemSpeed"},
                     {"type": "PrefabLightmapData"}, {"type": "CObstacleItem"},
                     {"type": "NewBehaviourScript", "fields": {"rotateSpeed": 45, "target": {"ref": "shard"}}},
                     {"type": "CFrameAnimation", "fields": {"isLoop": false, "AnimSpeed": 12}}],
      "children": [{"name": "shard", "active": false}]})");
    ASSERT_NE(hero, nullptr);
    lua_.globals().set("hero", hero);
    // Reads the template's values first and then writes new ones, so the C++ checks below prove
    // that assignments from Lua reach the component itself and not a copy.
    run(R"(
local after = hero:getComponent('CAfterimage')
seen = tostring(after.isValid) .. ' ' .. after.interval .. ' ' .. after.lifeCycle
after.lifeCycle = 3
after.isValid = false
bulletClass = CBulletRotate ~= nil and hero:getComponent('CBulletRotate') ~= nil
)");
    EXPECT_EQ(lua_.globals().get<std::string>("seen"), "true 0.25 1.5");
    EXPECT_FLOAT_EQ(hero->getComponent<CAfterimage>()->lifeCycle, 3);
    EXPECT_FALSE(hero->getComponent<CAfterimage>()->isValid);
    EXPECT_TRUE(lua_.globals().get<bool>("bulletClass"));
    EXPECT_EQ(hero->getComponent<NewBehaviourScript>()->target->gameObject()->name(), "shard");
}

// Templates name a component's fields in the order the component declares them; the Lua
// references and the debuff records are made at run time and have no template form.
TEST_F(BattleTemplatesTest, TemplateFieldsOfTheScriptVisibleComponentsComeInTheirOrder) {
    // Each case is a type name with its complete field list. Adding, renaming or moving a declared
    // field of one of these components means changing its list here as well.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"CUnitComponent", {"mRenderer", "rimLightTimer", "debuffTimer"}},
        {"CTrapJuChi",
         {"head", "end", "juchi", "width", "height", "speed", "dir", "isLaunch", "juchiChild", "juchiChild_fx1",
          "juchiChild_fx2"}},
        {"CTrapJiGuangTa", {"delay"}},
        {"CTrapMoFaTa", {"delay"}},
        {"CTrapPenHuoTa",
         {"leftValid", "leftDelay", "rightValid", "rightDelay", "topValid", "topDelay", "bottomValid", "bottomDelay",
          "leftNozzle", "rightNozzle", "topNozzle", "bottomNozzle"}},
        {"CAfterimage",
         {"isValid", "interval", "lifeCycle", "lastCombinedTime", "meshFilters", "meshRenderers",
          "skinedMeshRenderers"}},
        {"CBulletRotate", {"dir"}},
        {"CMonsterUnit", {"mIdleWeight1",   "mIdleWeight2",       "mIdleWeight3",
                          "mAtkCount",      "mAttackDis",         "mAttackWeight1",
                          "mAttackWeight2", "mAttackWeight3",     "mSkillCDList",
                          "mIsPatrol",      "mRandomAtkIndex",    "mPatrolDis",
                          "mPatrolWeight1", "mPatrolWeight2",     "mPatrolWeight3",
                          "mDistance",      "mTrackWeight1",      "mTrackWeight2",
                          "mTrackWeight3",  "mBehaviourTreeName", "mId"}},
    };
    for (const auto& [type, expected] : cases) {
        const engine::ComponentType* info = engine::ComponentRegistry::instance().find(type);
        // Stops the test on an unknown type, because the loop below dereferences info.
        ASSERT_NE(info, nullptr) << type;
        std::vector<std::string> names;
        for (const engine::FieldInfo& field : info->fields()) names.push_back(field.name);
        // Vector equality compares length and order as well as names, so two swapped fields fail
        // just like a missing one.
        EXPECT_EQ(names, expected) << type;
    }
    // The after-image's renderer lists take references like any other list of them.
    auto* hero = build(R"({"name": "Hero",
      "components": [{"type": "CAfterimage", "fields": {"meshRenderers": [{"ref": "body"}, null]}}],
      "children": [{"name": "body", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]})");
    ASSERT_NE(hero, nullptr);
    const auto& renderers = hero->getComponent<CAfterimage>()->meshRenderers;
    // The null in the JSON keeps its place as an empty reference: two entries go in and two come
    // out, so later indices do not shift. The size is asserted before the entries are indexed.
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0]->gameObject()->name(), "body");
    EXPECT_EQ(renderers[1].get(), nullptr);
}

TEST_F(BattleTemplatesTest, TheTestComponentTurnsTowardItsTargetAndLogsItsContacts) {
    auto* seeker = object("Seeker");
    auto* goal = object("player1");
    goal->transform()->setPosition({10, 0, 10});  // 45 degrees to its right
    auto* test = seeker->addComponent<NewBehaviourScript>();
    test->target = goal->transform();
    // Eight frames make one second, so a frame is 0.125 s and turns the seeker by 30 / 8 = 3.75
    // degrees.
    frames(8);  // 30 degrees in one second
    EXPECT_NEAR(seeker->transform()->eulerAngles().y, 30, 1e-3);
    // Sixteen more frames at full speed would bring it to 90 degrees, so an angle near 45 means
    // that it stopped by itself.
    frames(16);  // it stops turning once nearly facing the target
    const float y = seeker->transform()->eulerAngles().y;
    // The tolerance is one frame's turn, 3.75 degrees, plus rounding: the component may stop up to
    // a step short of the exact direction or beyond it.
    EXPECT_NEAR(y, 45, 3.75f + 1e-3);
    // Another second without change rules out swinging back and forth around the target.
    frames(8);
    EXPECT_NEAR(seeker->transform()->eulerAngles().y, y, 1e-3);

    auto* other = goal->addComponent<engine::BoxCollider>();
    // The hooks are called directly, so the contact checks need no physics step and no overlapping
    // bodies.
    test->onTriggerEnter(*other);
    // One trigger call is expected to leave two entries with this text, both at error level.
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "enter tizi"), 2u);
    engine::ControllerColliderHit hit;
    hit.collider = other;
    hit.point = {1, 2.5f, -3};
    test->onControllerColliderHit(hit);
    // Coordinates are logged with one decimal: 1 becomes 1.0 and -3 becomes -3.0.
    EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "enter OnControllerColliderHit(1.0, 2.5, -3.0)"));
}

}  // namespace
}  // namespace quillmoor
