// The unit component: its debuff tints and their fall-back order, the rim light, time standing
// still, the renderer's own material, and the contact callbacks with their arguments and errors.
#include "BattleFixture.h"
#include "battle/CUnitComponent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <memory>

namespace quillmoor {
namespace {

const engine::Color kRed{1, 0, 0, 1};
const engine::Color kBlue{0, 0, 1, 1};

class CUnitComponentTest : public testing::BattleFixture {
protected:
    // Sets up one object whose renderer has a shared material and a unit component pointing at
    // that renderer. Init is not called, so a test that needs a script table has to supply it.
    CUnitComponentTest() {
        hero_ = object("Hero");
        renderer_ = hero_->addComponent<engine::MeshRenderer>();
        shared_ = std::make_shared<engine::Material>("Demo/Unit");
        // Gives the rim property a starting value on the asset, which is what rim() reads when the
        // unit has written nothing.
        shared_->setFloat("_Rimpower", 0);
        renderer_->setSharedMaterial(shared_);
        unit_ = hero_->addComponent<CUnitComponent>();
        unit_->mRenderer = renderer_;
    }
    // Reads through material(), the renderer's own instance, which keeps shared_ free for checking
    // that the asset was not written to.
    float power() { return renderer_->material()->getFloat("_Debuffpower"); }
    engine::Color colour() { return renderer_->material()->getColor("_DebuffColor"); }
    float rim() { return renderer_->material()->getFloat("_Rimpower"); }

    engine::GameObject* hero_ = nullptr;
    engine::MeshRenderer* renderer_ = nullptr;
    std::shared_ptr<engine::Material> shared_;
    CUnitComponent* unit_ = nullptr;
};

TEST_F(CUnitComponentTest, ALaterShortTintGivesWayToTheLowestKindStillRunningForTheTimeItHasLeft) {
    // The arguments are colour, power, seconds and kind. Both tints count down together from here,
    // though the one added last is the one shown.
    unit_->AddDebuffInfo(kBlue, 0.5f, 5, 2);
    unit_->AddDebuffInfo(kRed, 0.8f, 1, 1);
    frames(7);
    EXPECT_FLOAT_EQ(power(), 0.8f);
    EXPECT_EQ(colour(), kRed);
    frames(1);  // kind 1 is out after 1 s: kind 2 is back for the 4 s it has left
    EXPECT_FLOAT_EQ(power(), 0.5f);
    EXPECT_EQ(colour(), kBlue);
    // Kind 2 kept counting while it was hidden: 5 s less the 1 s that kind 1 was shown leaves 4,
    // not a fresh 5.
    EXPECT_FLOAT_EQ(unit_->debuffTimer, 4);
    // Together with the 8 frames before, this is 39 frames or 4.875 s, the last moment before the
    // tint ends at 5 s.
    frames(31);
    EXPECT_FLOAT_EQ(power(), 0.5f);
    frames(1);
    EXPECT_FLOAT_EQ(power(), 0);
    frames(8);
    EXPECT_FLOAT_EQ(power(), 0);
    // The unit's own material took the values; the shared asset did not.
    EXPECT_FALSE(shared_->hasProperty("_Debuffpower"));
}

TEST_F(CUnitComponentTest, TheFirstKindStillRunningTakesOverWhateverWasAddedLast) {
    unit_->AddDebuffInfo(kBlue, 0.3f, 3, 3);
    unit_->AddDebuffInfo(kRed, 0.6f, 2, 1);
    unit_->AddDebuffInfo(kBlue, 0.9f, 1, 2);
    frames(8);  // kind 2 ends: kind 1 comes before kind 3
    EXPECT_FLOAT_EQ(power(), 0.6f);
    // At 2 s kind 1 runs out as well, and kind 3 takes over for its last second.
    frames(8);
    EXPECT_FLOAT_EQ(power(), 0.3f);
    frames(8);
    EXPECT_FLOAT_EQ(power(), 0);
}

TEST_F(CUnitComponentTest, UntimedTintsAndRimLightsStayAndUnknownKindsRecordNothing) {
    // A duration of 0 for the tint and of -1 for the rim light both mean no time limit.
    unit_->AddDebuffInfo(kRed, 0.7f, 0, 1);
    unit_->SetRimLight(2, -1);
    frames(40);
    EXPECT_FLOAT_EQ(power(), 0.7f);
    EXPECT_FLOAT_EQ(rim(), 2);
    EXPECT_FLOAT_EQ(unit_->mDebuffList[0].timer, 0);

    // Kind 7 has no slot, so its tint is shown for its second but leaves the records alone. When
    // it ends the power drops to 0: kind 1 was untimed, its timer is 0, and so it does not count
    // as still running.
    unit_->AddDebuffInfo(kBlue, 0.4f, 1, 7);
    for (const auto& debuff : unit_->mDebuffList) EXPECT_FLOAT_EQ(debuff.power, debuff.type == 1 ? 0.7f : 0);
    frames(8);
    EXPECT_FLOAT_EQ(power(), 0);  // no kind has time left
}

TEST_F(CUnitComponentTest, TheRimLightRunsOutOnScaledTimeAndStandsStillAtTimeScaleZero) {
    unit_->SetRimLight(1.5f, 1);
    unit_->AddDebuffInfo(kRed, 0.5f, 1, 1);
    frames(4);
    engine_->time().setTimeScale(0);
    // Forty frames would be 5 s at normal speed, far beyond both 1 s timers, of which half a
    // second is used up. At scale 0 they take nothing off, so four more normal frames are needed
    // to end them.
    frames(40);
    EXPECT_FLOAT_EQ(rim(), 1.5f);
    EXPECT_FLOAT_EQ(power(), 0.5f);
    engine_->time().setTimeScale(1);
    frames(3);
    EXPECT_FLOAT_EQ(rim(), 1.5f);
    frames(1);
    EXPECT_FLOAT_EQ(rim(), 0);
    EXPECT_FLOAT_EQ(power(), 0);
}

TEST_F(CUnitComponentTest, WithoutARendererEffectsDoNothingButKindsAreStillRecordedAndCountDown) {
    unit_->mRenderer.reset();
    unit_->SetRimLight(1, 1);
    unit_->AddDebuffInfo(kRed, 0.5f, 1, 1);
    unit_->SetAlpha(0.25f);
    // The timers of the shown effects stay 0 without a renderer, while the kind's own timer is set
    // to 1 and still falls to 0.5 in four frames.
    EXPECT_FLOAT_EQ(unit_->rimLightTimer, 0);
    EXPECT_FLOAT_EQ(unit_->debuffTimer, 0);
    EXPECT_FLOAT_EQ(unit_->mDebuffList[0].timer, 1);
    frames(4);
    EXPECT_FLOAT_EQ(unit_->mDebuffList[0].timer, 0.5f);
    EXPECT_FLOAT_EQ(rim(), 0);
    EXPECT_FALSE(renderer_->material()->hasProperty("_AlphaValue"));
}

TEST_F(CUnitComponentTest, InitResetsTheKindsAndTheShownPowerButNotTheRimOrTheAlpha) {
    run("hero = { name = 'hero' }");
    unit_->SetRimLight(1, 10);
    unit_->SetAlpha(0.5f);
    unit_->AddDebuffInfo(kRed, 0.5f, 10, 1);
    // No frame runs between the setup and the checks, so any change comes from Init alone and the
    // rim timer must still be exactly 10.
    unit_->Init(table("hero"));
    EXPECT_FLOAT_EQ(power(), 0);
    EXPECT_FLOAT_EQ(unit_->mDebuffList[0].timer, 0);
    EXPECT_FLOAT_EQ(rim(), 1);
    EXPECT_FLOAT_EQ(renderer_->material()->getFloat("_AlphaValue"), 0.5f);
    EXPECT_FLOAT_EQ(unit_->rimLightTimer, 10);
}

// Scripts see the unit's members under their own names.
TEST_F(CUnitComponentTest, ScriptsDriveTheEffectsThroughTheBoundMembers) {
    // The script passes the colour as a plain table with r, g, b and a. Clearing mRenderer at its
    // end drops the unit's reference but leaves the values already written to the material.
    lua_.globals().set("heroObject", hero_);
    run(R"(
local unit = heroObject:getComponent('CUnitComponent')
unit:Init({ name = 'hero' })
unit:SetRimLight(3, 2)
unit:AddDebuffInfo({ r = 0, g = 1, b = 0, a = 1 }, 0.75, 2, 3)
unit:SetAlpha(0.125)
rendererName = unit.mRenderer.gameObject.name
unit.mRenderer = nil
noRenderer = unit.mRenderer == nil
)");
    EXPECT_FLOAT_EQ(rim(), 3);
    EXPECT_FLOAT_EQ(power(), 0.75f);
    EXPECT_EQ(colour(), (engine::Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(renderer_->material()->getFloat("_AlphaValue"), 0.125f);
    // Kinds count from 1 and the list from 0, so kind 3 is found at index 2.
    EXPECT_EQ(unit_->mDebuffList[2].timer, 2);
    EXPECT_EQ(lua_.globals().get<std::string>("rendererName"), "Hero");
    EXPECT_TRUE(lua_.globals().get<bool>("noRenderer"));
}

// Adds a second object with a collider and two script tables whose handlers record their own name
// and arguments, so a test can tell which table a function came from and which one was passed to
// it.
class CUnitComponentContactsTest : public CUnitComponentTest {
protected:
    CUnitComponentContactsTest() {
        other_ = object("Saw")->addComponent<engine::BoxCollider>();
        run(R"(
function handlers(name)
  local t = { name = name }
  for _, event in ipairs({ 'onTriggerEnter', 'onTriggerStay', 'onTriggerExit', 'onCollisionEnter',
                           'onCollisionStay', 'onCollisionExit', 'onControllerColliderHit' }) do
    t[event] = function(...) record(name .. '.' .. event, ...) end
  end
  return t
end
first = handlers('first')
second = handlers('second')
)");
    }
    engine::BoxCollider* other_ = nullptr;
};

TEST_F(CUnitComponentContactsTest, TriggerEnterAndStayPassTheUnitsObjectAndExitDoesNot) {
    unit_->Init(table("first"));
    unit_->onTriggerEnter(*other_);
    unit_->onTriggerStay(*other_);
    unit_->onTriggerExit(*other_);
    // An entry holds the handler, the number of arguments and their names. Enter and stay get
    // three: the table, the other collider and the unit's object. Exit gets just the first two.
    EXPECT_EQ(calls(),
              "first.onTriggerEnter 3 first Saw Hero;first.onTriggerStay 3 first Saw Hero;"
              "first.onTriggerExit 2 first Saw");
}

TEST_F(CUnitComponentContactsTest, ASecondInitPassesTheNewTableToTheFunctionsFoundFirst) {
    unit_->Init(table("first"));
    unit_->Init(table("second"));
    unit_->onTriggerEnter(*other_);
    // The function is the first table's, but its first argument is the second table: Init changes
    // what is passed, not which function is called.
    EXPECT_EQ(calls(), "first.onTriggerEnter 3 second Saw Hero");
}

TEST_F(CUnitComponentContactsTest, EventsWithoutATableOrFunctionAreIgnored) {
    unit_->onTriggerEnter(*other_);
    run("partial = { name = 'partial', onTriggerExit = function(...) record('exit', ...) end }");
    unit_->Init(table("partial"));
    // Covers a table that lacks the function, after the call above covered having no table at all.
    // The exit that follows shows that a missing handler does not block the others.
    unit_->onTriggerEnter(*other_);
    unit_->onTriggerExit(*other_);
    EXPECT_EQ(calls(), "exit 2 partial Saw");
    for (const auto& line : log_.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// The error passes out of the hook (the physics step logs it); the component is as it was.
TEST_F(CUnitComponentContactsTest, AScriptErrorEndsThatCallAndLeavesTheComponentAsItWas) {
    run(R"(
failing = { name = 'failing' }
function failing.onTriggerEnter(self) error('boom') end
function failing.onTriggerExit(...) record('exit', ...) end
)");
    unit_->Init(table("failing"));
    unit_->SetRimLight(1, 5);
    EXPECT_THROW(unit_->onTriggerEnter(*other_), engine::LuaError);
    EXPECT_FLOAT_EQ(unit_->rimLightTimer, 5);
    EXPECT_TRUE(unit_->luaTable.isSet());
    // Another event after the error shows that the unit still delivers contacts with the same
    // table.
    unit_->onTriggerExit(*other_);
    EXPECT_EQ(calls(), "exit 2 failing Saw");
}

}  // namespace
}  // namespace quillmoor
