// The monster agent: its methods' calls into the monster's script and their answers, the skill
// cooldowns and attack picks, and its exported trees ticking once a frame from Init to their
// end, through script errors.
#include "app/StoragePaths.h"
#include "battle/CMonsterConfigDataLua.h"
#include "battle/BattleComponentTypes.h"
#include "battle/CMonsterUnit.h"
#include "battle/CMonsterUnitLua.h"
#include "engine/base/Application.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/bt/TreeLibrary.h"
#include "engine/bt/bindings/BtBindings.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTemplate.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace quillmoor {
namespace {

using Status = engine::bt::Status;

// A monster object (global `monster` in scripts) and its script table `slime`, whose functions
// write "name,arg,arg..." into `calls` and answer from `answers[name]`: a number, a queue of
// them, or a function (which may raise an error); 1 when there is none.
class CMonsterUnitTest : public ::testing::Test {
protected:
    // The data path and the tree library are shared by the whole process, so the old path is saved
    // for the destructor and the library emptied before a tree is loaded. Member initialisers have
    // already run here, which is why engine_ can be used to create the monster at the end.
    CMonsterUnitTest() {
        auto& app = engine::Application::instance();
        savedDataPath_ = app.persistentDataPath();
        app.setPersistentDataPath(dir_.path().string());
        engine::bt::TreeLibrary::shared().clear();
        // Built once, on the first construction, and reused after that: each test has its own Lua
        // state, but the list of bindings is the same for all of them.
        static engine::BindingRegistry bindings = [] {
            engine::BindingRegistry r;
            r.add("CMonsterUnit", registerCMonsterUnit);
            r.add("CMonsterConfigData", registerCMonsterConfigData);
            engine::addEngineBindings(r);
            engine::addBtBindings(r);
            return r;
        }();
        bindings.registerAll(lua_);
        lua_.start();
        // A queue is consumed from the front, so { 3, 1 } answers 3, then 1, and then the default
        // 1 once it is empty. The call is recorded before the answer is worked out, so a function
        // that raises an error still shows up in calls. A self other than slime adds
        // 'not-the-table' to the entry.
        lua_.doString(R"(
calls = {}
answers = {}
slime = {}
for _, name in ipairs{'idleBehaviour', 'flyBehaviour', 'attack1Behaviour', 'attack2Behaviour', 'attack3Behaviour',
                      'checkDistance', 'getCurHpRatio', 'getAttackCDTimer', 'flashToRandomPosBehaviour',
                      'doPatrolBehaviour', 'trackBehaviour'} do
  slime[name] = function(self, ...)
    local parts = { name }
    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    if self ~= slime then parts[#parts + 1] = 'not-the-table' end
    calls[#calls + 1] = table.concat(parts, ',')
    local a = answers[name]
    if type(a) == 'table' then a = table.remove(a, 1) end
    if type(a) == 'function' then return a() end
    if a == nil then return 1 end
    return a
  end
end
function joined() local s = table.concat(calls, ' ') calls = {} return s end
)");
        monster_ = engine::GameObject::create(engine_->scene(), "Slime")->addComponent<CMonsterUnit>();
        lua_.globals().set("monster", monster_);
    }
    // Members are destroyed after this body, so the explicit reset is what makes the engine and
    // its components go before the tree library is cleared and the data path restored.
    ~CMonsterUnitTest() override {
        engine_.reset();  // the components go before the state
        engine::bt::TreeLibrary::shared().clear();
        engine::Application::instance().setPersistentDataPath(savedDataPath_);
    }

    engine::LuaTable slime() { return lua_.globals().get<engine::LuaTable>("slime"); }
    // Joins the recorded calls with spaces and empties the list, so each check sees just what
    // happened since the previous one.
    std::string calls() {
        lua_.doString("__calls = joined()");
        return lua_.globals().get<std::string>("__calls");
    }
    // The name may contain a folder, as in "monsters/slime", and must be the same name that the
    // configuration passes to Init.
    void writeTree(const std::string& name, const std::string& xml) {
        engine::files::writeAtomic(StoragePaths::BehaviacExportedFilePath() + "/" + name + ".xml", xml);
    }
    // The configuration is taken by value, so setting the tree name leaves the caller's object
    // unchanged and one config can serve several calls.
    void init(const std::string& tree, CMonsterConfigData config = {}) {
        config.mBehaviourTreeName = tree;
        monster_->Init(slime(), config);
    }
    // A frame lasts 0.25 s, so four make one second at time scale 1. The cooldown figures in the
    // tests depend on this step.
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine_->runFrame(0.25f);
    }

    testsupport::TempDir dir_;
    std::string savedDataPath_;
    engine::LogCapture log_;
    engine::LuaState lua_;
    // Declared after lua_, so it is built later and would be destroyed earlier even without the
    // reset in the destructor. Moving it above lua_ would turn that order round.
    std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
    CMonsterUnit* monster_ = nullptr;
};

TEST_F(CMonsterUnitTest, StatusActionsCallTheScriptWithTheTableAndConvertItsAnswer) {
    monster_->Init(slime(), {});
    // The four answers cover the conversion: 2 is Failure, 7 is no known status and becomes
    // Running, 0 is Invalid and 1 is Success.
    lua_.doString("answers.idleBehaviour = { 2, 7, 0, 1 }");
    EXPECT_EQ(monster_->Idle(), Status::Failure);
    EXPECT_EQ(monster_->Idle(), Status::Running);
    EXPECT_EQ(monster_->Idle(), Status::Invalid);
    EXPECT_EQ(monster_->Idle(), Status::Success);
    EXPECT_EQ(calls(), "idleBehaviour idleBehaviour idleBehaviour idleBehaviour");

    // 3 and 2.5 both give Running. The fraction matters: cut down to 2, it would have been read as
    // Failure.
    lua_.doString("answers.flashToRandomPosBehaviour = 3 answers.flyBehaviour = 2.5");
    // The fractions 0.25 and 1.5 are exact in binary, so they reach the script as floats and print
    // back without rounding digits.
    EXPECT_EQ(monster_->FlashToRandomPos(4, 3, 0.25f, 1.5f, 2), Status::Running);
    EXPECT_EQ(monster_->FlyIntoAir(0.5f), Status::Running);  // not 0, 1 or 2
    EXPECT_EQ(monster_->DoPatrol(), Status::Success);
    EXPECT_EQ(monster_->Track(), Status::Success);
    EXPECT_EQ(calls(), "flashToRandomPosBehaviour,4,3,0.25,1.5,2 flyBehaviour,0.5 doPatrolBehaviour trackBehaviour");

    lua_.doString("answers.getCurHpRatio = 0.25 answers.getAttackCDTimer = 3.5 answers.checkDistance = 6");
    EXPECT_FLOAT_EQ(monster_->GetCurHPRatio(), 0.25f);
    EXPECT_FLOAT_EQ(monster_->GetAttackCD(), 3.5f);
    // The distance is not the return value: the script's answer goes into mDistance and the action
    // itself reports Success.
    EXPECT_EQ(monster_->CheckDistance(), Status::Success);
    EXPECT_FLOAT_EQ(monster_->mDistance, 6);
}

TEST_F(CMonsterUnitTest, AttacksCountTheAnswersThatEndThem) {
    monster_->Init(slime(), {});
    // Success, Invalid and Failure each end an attack and add one; Running does not. The answers
    // 1, 3, 0, 2, 9 therefore take the counter through 1, 1, 2, 3, 3.
    lua_.doString("answers.attack2Behaviour = { 1, 3, 0, 2, 9 }");
    EXPECT_EQ(monster_->Attack2(5), Status::Success);
    EXPECT_EQ(monster_->mAtkCount, 1);
    EXPECT_EQ(monster_->Attack2(5), Status::Running);
    EXPECT_EQ(monster_->mAtkCount, 1);
    EXPECT_EQ(monster_->Attack2(5), Status::Invalid);
    EXPECT_EQ(monster_->Attack2(5), Status::Failure);
    EXPECT_EQ(monster_->Attack2(5), Status::Running);
    EXPECT_EQ(monster_->mAtkCount, 3);
    EXPECT_EQ(monster_->Attack1(1), Status::Success);
    EXPECT_EQ(monster_->Attack3(2), Status::Success);
    // The three attacks share one counter: Attack1 and Attack3 get the default answer 1 and raise
    // it from 3 to 5.
    EXPECT_EQ(monster_->mAtkCount, 5);
    EXPECT_EQ(calls(), "attack2Behaviour,5 attack2Behaviour,5 attack2Behaviour,5 attack2Behaviour,5 attack2Behaviour,5 "
                       "attack1Behaviour,1 attack3Behaviour,2");
}

// The first pass runs before any Init and the second with an empty table; both must give the same
// fallbacks. Actions answer Running, which also keeps attacks from being counted, while the health
// ratio is 1 and the attack cooldown 0.
TEST_F(CMonsterUnitTest, AMissingTableOrFunctionAnswersWithoutCalling) {
    for (bool withTable : {false, true}) {
        SCOPED_TRACE(withTable ? "a table without the functions" : "no table");
        if (withTable) {
            lua_.doString("empty = {}");
            monster_->Init(lua_.globals().get<engine::LuaTable>("empty"), {});
        }
        // A value other than 0, so that the check below can tell a distance left alone from one
        // that was reset.
        monster_->mDistance = 4;
        EXPECT_EQ(monster_->Idle(), Status::Running);
        EXPECT_EQ(monster_->Attack1(1), Status::Running);
        EXPECT_EQ(monster_->mAtkCount, 0);
        EXPECT_EQ(monster_->FlashToRandomPos(1, 1, 1, 1, 1), Status::Running);
        EXPECT_FLOAT_EQ(monster_->GetCurHPRatio(), 1.0f);
        EXPECT_FLOAT_EQ(monster_->GetAttackCD(), 0.0f);
        EXPECT_EQ(monster_->CheckDistance(), Status::Success);
        EXPECT_FLOAT_EQ(monster_->mDistance, 4);
    }
    EXPECT_EQ(calls(), "");
}

// Once found, a function stays in use even when the script replaces it or Init brings another
// table. Both substitutes return 2, so calling either would show up as Failure.
TEST_F(CMonsterUnitTest, FunctionsAreLookedUpOnceAndKeptAcrossInit) {
    monster_->Init(slime(), {});
    EXPECT_EQ(monster_->Idle(), Status::Success);
    lua_.doString("slime.idleBehaviour = function() calls[#calls + 1] = 'replaced' return 2 end");
    lua_.doString("other = { idleBehaviour = function() calls[#calls + 1] = 'other' return 2 end }");
    EXPECT_EQ(monster_->Idle(), Status::Success);
    monster_->Init(lua_.globals().get<engine::LuaTable>("other"), {});
    EXPECT_EQ(monster_->Idle(), Status::Success);  // the function found in the first table
    // The third entry is marked because the second Init did change the table passed as self,
    // although the function is still the first table's.
    EXPECT_EQ(calls(), "idleBehaviour idleBehaviour idleBehaviour,not-the-table");
}

TEST_F(CMonsterUnitTest, AnAnswerThatIsNotANumberIsAScriptError) {
    monster_->Init(slime(), {});
    // The nil has to come from a function: a plain nil in answers means no answer is set, and the
    // stub would return 1.
    lua_.doString("answers.idleBehaviour = function() return nil end answers.trackBehaviour = function() return 'far' end");
    EXPECT_THROW(monster_->Idle(), engine::LuaError);
    EXPECT_THROW(monster_->Track(), engine::LuaError);
    lua_.doString("answers.doPatrolBehaviour = function() error('lost the path') end");
    try {
        monster_->DoPatrol();
        ADD_FAILURE() << "no error";
    } catch (const engine::LuaError& e) {
        // Searches for the text instead of comparing the whole message, since Lua puts the
        // position of the error in front of it.
        EXPECT_NE(e.message().find("lost the path"), std::string::npos) << e.message();
    }
}

TEST_F(CMonsterUnitTest, SkillCooldownsCountScaledGameTime) {
    frames(2);  // 0.5 s
    EXPECT_EQ(monster_->SetSkillCD(2), Status::Success);
    // Stamping slot 2 of an empty list grows it to three entries and fills the new ones with the
    // current time, 0.5 s. Slot 0 therefore reads as just stamped, with 0 s elapsed.
    EXPECT_EQ(monster_->mSkillCDList, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(monster_->GetSkillCD(0), 0);
    engine_->time().setTimeScale(2);
    // One 0.25 s frame at time scale 2 adds 0.5 s, which takes game time from 0.5 to 1 s.
    frames(1);  // 1 s
    EXPECT_EQ(monster_->SetSkillCD(1), Status::Success);
    EXPECT_EQ(monster_->mSkillCDList, (std::vector<float>{0.5f, 1, 0.5f}));
    frames(2);  // 2 s
    // At 2 s, slot 1 was stamped at 1 and gives 1, and slot 2 still holds 0.5 and gives 1.5.
    EXPECT_FLOAT_EQ(monster_->GetSkillCD(1), 1);
    EXPECT_FLOAT_EQ(monster_->GetSkillCD(2), 1.5f);
    // Never stamped: as if stamped at the start.
    EXPECT_FLOAT_EQ(monster_->GetSkillCD(3), 2);
    EXPECT_THROW(monster_->GetSkillCD(-1), std::out_of_range);
    EXPECT_THROW(monster_->SetSkillCD(-1), std::out_of_range);
    // Reading slot 3 did not lengthen the list, and neither did the two rejected negative indices.
    EXPECT_EQ(monster_->mSkillCDList.size(), 3u);
}

TEST_F(CMonsterUnitTest, RandomAttackPicksNeverRepeatTheLastOne) {
    std::set<int> seen;
    monster_->mRandomAtkIndex = 2;
    for (int i = 0; i < 200; ++i) {
        // Set back to 2 before each draw, so 2 must be missing from the results while both ends of
        // the range, 1 and 3, appear. With 200 draws, a missing value points to the range and not
        // to luck.
        monster_->mRandomAtkIndex = 2;
        monster_->RandomAtkIndex(1, 3);
        seen.insert(monster_->mRandomAtkIndex);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 3}));

    seen.clear();
    for (int i = 0; i < 300; ++i) {
        // Here each pick starts from the one before, so the rule is checked along a chain and all
        // three values can come up.
        int last = monster_->mRandomAtkIndex;
        monster_->RandomAtkIndex(3, 1);  // either order
        EXPECT_NE(monster_->mRandomAtkIndex, last);
        seen.insert(monster_->mRandomAtkIndex);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    // A range whose one value is the current one gives it again instead of drawing for ever.
    monster_->mRandomAtkIndex = 4;
    monster_->RandomAtkIndex(4, 4);
    EXPECT_EQ(monster_->mRandomAtkIndex, 4);
    monster_->RandomAtkIndex(6, 6);
    EXPECT_EQ(monster_->mRandomAtkIndex, 6);
    monster_->RandomAtkIndex(1, 2);  // the current value outside the range
    EXPECT_TRUE(monster_->mRandomAtkIndex == 1 || monster_->mRandomAtkIndex == 2);
}

// Before Init a frame leaves the status at Invalid. Init sets Running even when no tree is found,
// and the next tick brings it back to Invalid without calling the script.
TEST_F(CMonsterUnitTest, WithoutATreeTheFirstTickEndsTheMonster) {
    frames(1);
    EXPECT_EQ(monster_->_status, Status::Invalid);  // never initialised
    init("monsters/none");
    EXPECT_FALSE(monster_->hasTree());
    EXPECT_EQ(monster_->_status, Status::Running);
    frames(3);
    EXPECT_EQ(monster_->_status, Status::Invalid);
    EXPECT_EQ(calls(), "");
}

// The worked example of docs/behaviour-trees.md, as the document shows it.
std::string documentedTree() {
    std::string doc = engine::files::readText(QM_SOURCE_DIR "/docs/behaviour-trees.md");
    // The opening fence with its line break is 7 characters, hence start + 7 for the first
    // character of the XML. With start 10 and end 50 the text is the 33 characters from 17 to 49.
    // The first xml block of the document is the one used.
    size_t start = doc.find("```xml\n");
    size_t end = doc.find("```", start + 7);
    EXPECT_NE(start, std::string::npos);
    return doc.substr(start + 7, end - start - 7);
}

TEST_F(CMonsterUnitTest, TheDocumentedTreeRunsFromInitToItsEndAndAgainOnInit) {
    writeTree("monsters/slime", documentedTree());
    CMonsterConfigData config;
    config.mAtkRange = 2;
    config.mPatrolWeight1 = 1;  // idle and track weigh 0: the monster patrols when it wanders
    // The distance 5 is beyond the attack range 2, so the tree goes for the patrol, which takes
    // two frames: first 3 for Running, then 1 for Success.
    lua_.doString("answers.checkDistance = 5 answers.doPatrolBehaviour = { 3, 1 }");
    init("monsters/slime", config);
    ASSERT_TRUE(monster_->hasTree());
    frames(1);
    EXPECT_EQ(calls(), "checkDistance doPatrolBehaviour");
    EXPECT_EQ(monster_->_status, Status::Running);
    frames(1);
    EXPECT_EQ(calls(), "doPatrolBehaviour");  // on at the running patrol
    EXPECT_EQ(monster_->_status, Status::Success);
    frames(10);
    EXPECT_EQ(calls(), "");  // ended: no more ticks

    // In range and cooled down (3 s since start, never stamped): an attack, then the stamp.
    lua_.doString("answers.checkDistance = 1.5 answers.attack1Behaviour = { 3, 1 }");
    // With 1 as the last pick, the next must be 2 or 3. The check reads the pick from the monster
    // and expects the same number as the script's argument.
    monster_->mRandomAtkIndex = 1;
    init("monsters/slime", config);
    frames(1);
    const int index = monster_->mRandomAtkIndex;
    EXPECT_TRUE(index == 2 || index == 3) << index;
    EXPECT_EQ(calls(), "checkDistance attack1Behaviour," + std::to_string(index));
    frames(1);
    EXPECT_EQ(calls(), "attack1Behaviour," + std::to_string(index));
    EXPECT_EQ(monster_->_status, Status::Success);
    EXPECT_EQ(monster_->mAtkCount, 1);
    // Fourteen frames of 0.25 s have passed, so the stamp is 3.5: it is made when the attack
    // succeeds, not when it starts at 3.25.
    EXPECT_EQ(monster_->mSkillCDList, (std::vector<float>{3.5f}));
    EXPECT_FLOAT_EQ(monster_->mDistance, 1.5f);

    // Cooling down: it wanders instead.
    lua_.doString("answers.doPatrolBehaviour = 1");
    init("monsters/slime", config);
    // Only 0.25 s after the stamp the target is still in range, so the cooldown alone is what
    // sends the monster on patrol.
    frames(1);
    EXPECT_EQ(calls(), "checkDistance doPatrolBehaviour");
    for (const auto& line : log_.lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

TEST_F(CMonsterUnitTest, AScriptErrorAbandonsTheFramesTickAndTheNextFrameGoesOn) {
    writeTree("steps", R"(<root><BehaviorTree ID="Steps"><Sequence>
  <Idle/><Track/><DoPatrol/>
</Sequence></BehaviorTree></root>)");
    // The queue mixes kinds of answer: the first Track call runs a function that raises an error,
    // the second gets 1.
    lua_.doString("answers.trackBehaviour = { function() error('no target') end, 1 }");
    init("steps");
    frames(1);
    EXPECT_EQ(calls(), "idleBehaviour trackBehaviour");
    EXPECT_EQ(monster_->_status, Status::Running);
    EXPECT_TRUE(log_.containsSubstring("no target"));
    frames(1);
    // The sequence goes on at Track, the step that failed, and does not repeat Idle; the status
    // had stayed Running after the error.
    EXPECT_EQ(calls(), "trackBehaviour doPatrolBehaviour");
    EXPECT_EQ(monster_->_status, Status::Success);
}

TEST_F(CMonsterUnitTest, ScriptsSeeTheMembersAndTheConfiguration) {
    writeTree("idle", R"(<root><BehaviorTree ID="A"><Idle/></BehaviorTree></root>)");
    // Init copies mAtkRange to mAttackDis and mPatrolRange to mPatrolDis, so the names differ on
    // the two sides. In Lua hasTree is a property, though C++ calls it as a method, and Idle
    // returns the number 3 for Running. The true passed to find makes the dot in the path literal.
    lua_.doString(R"(
local config = CMonsterConfigData.New()
assert(config.mId == 0 and config.mBehaviourTreeName == '' and config.mAtkRange == 0)
config.mId = 12
config.mBehaviourTreeName = 'idle'
config.mAtkRange = 1.5
config.mPatrolRange = 4
config.mIdleWeight2 = 3
config.mTrackWeight3 = 7
answers.idleBehaviour = 3
monster:Init(slime, config)
assert(monster.mAttackDis == 1.5 and monster.mPatrolDis == 4)
assert(monster.mIdleWeight2 == 3 and monster.mTrackWeight3 == 7)
monster:_set_mAtkCount(4)
assert(monster:_get_mAtkCount() == 4)
monster:_set_mRandomAtkIndex(2)
assert(monster:_get_mRandomAtkIndex() == 2)
monster.mSkillCDList = { 0.5, 1 }
assert(#monster.mSkillCDList == 2 and monster.mSkillCDList[2] == 1)
monster.mIsPatrol = true
assert(monster:Idle() == 3)
assert(monster.hasTree and monster.treeFile:find('behaviac/exported/idle.xml', 1, true), monster.treeFile)
local ok, err = pcall(function() monster:Init(slime, nil) end)
assert(not ok and err:find('configData is nil'), err)
)");
    // Read after the Init with a nil configuration was refused, so these values also show that the
    // failed call did not clear them.
    EXPECT_EQ(monster_->mId, 12);
    EXPECT_EQ(monster_->mAtkCount, 4);
    EXPECT_TRUE(monster_->mIsPatrol);
    EXPECT_EQ(monster_->mSkillCDList, (std::vector<float>{0.5f, 1}));
}

TEST_F(CMonsterUnitTest, AMonsterFromATemplateRunsItsTreeOnInit) {
    // This fixture registers Lua bindings but no component types, so the template could not name
    // CMonsterUnit without this call.
    registerBattleComponentTypes();
    writeTree("idle", R"(<root><BehaviorTree ID="A"><Idle/></BehaviorTree></root>)");
    auto parsed = engine::ObjectTemplate::parse(R"({"name": "Bat", "components": [{"type": "CMonsterUnit",
        "fields": {"mAttackWeight2": 5, "mIsPatrol": true, "mSkillCDList": [0.5, 2], "mRandomAtkIndex": 3}}]})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    auto* bat = parsed.value->instantiate(engine_->scene())->getComponent<CMonsterUnit>();
    ASSERT_NE(bat, nullptr);
    EXPECT_EQ(bat->mAttackWeight2, 5);
    EXPECT_TRUE(bat->mIsPatrol);
    EXPECT_EQ(bat->mSkillCDList, (std::vector<float>{0.5f, 2}));
    EXPECT_EQ(bat->mRandomAtkIndex, 3);
    CMonsterConfigData config;
    config.mBehaviourTreeName = "idle";
    bat->Init(slime(), config);
    frames(1);
    // The fixture's own monster is in the same scene but was not initialised, so the one recorded
    // call belongs to the bat.
    EXPECT_EQ(calls(), "idleBehaviour");
    EXPECT_EQ(bat->_status, Status::Success);
}

}  // namespace
}  // namespace quillmoor
