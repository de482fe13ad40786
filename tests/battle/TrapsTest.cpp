// The traps: the saw blade's run, reflection and spin, what its Init needs, and the towers' calls
// into the script (argument order, missing functions, repeated Init) and nozzle visibility.
#include "BattleFixture.h"
#include "battle/CTrapJiGuangTa.h"
#include "battle/CTrapJuChi.h"
#include "battle/CTrapMoFaTa.h"
#include "battle/CTrapPenHuoTa.h"
#include "battle/CUnitComponent.h"
#include "engine/physics/BoxCollider.h"

#include <cmath>
#include <string>

namespace quillmoor {
namespace {

// A saw blade as its template builds it: markers and blade under the trap, three blade children.
class SawBladeTest : public testing::BattleFixture {
protected:
    // Drives each trap as the game's scripts do: fill in its fields, call Init with a Lua table,
    // then step frames or read back what the script functions were called with. Those functions
    // pass their arguments to record, and calls() returns the entries as text: a label, the
    // argument count and the arguments, with tables shown by their name field. The saw blade moves
    // by itself once Init has bound its parts, so its tests check positions and angles. The towers
    // hand their settings to the script, so their tests check the argument lists, the logged
    // errors and which nozzles are bound or shown.
    SawBladeTest() {
        trapObject_ = object("Trap");
        trapCollider_ = trapObject_->addComponent<engine::BoxCollider>();
        trap_ = trapObject_->addComponent<CTrapJuChi>();
        auto* head = object("head", trapObject_);
        auto* end = object("end", trapObject_);
        head->transform()->setLocalPosition({0, 0, 0});
        end->transform()->setLocalPosition({10, 0, 10});
        blade_ = object("juchi", trapObject_);
        bladeCollider_ = blade_->addComponent<engine::BoxCollider>();
        // Starts disabled so that the test can see Init enable it while it disables the trap's own
        // collider.
        bladeCollider_->setEnabled(false);
        blade_->addComponent<CUnitComponent>();
        // The order in which these three children are created matters: Init takes the first as the
        // spinning part, the second as the backward effect and the third as the forward effect.
        spin_ = object("spin", blade_);
        backward_ = object("backward", blade_);
        forward_ = object("forward", blade_);
        trap_->head = head->transform();
        trap_->end = end->transform();
        trap_->juchi = blade_->transform();
        // A width greater than the height makes the blade run along x, between the local x values
        // 0 and 10 of head and end.
        trap_->width = 5;
        trap_->height = 1;
        run("trap = { name = 'trap', onTriggerEnter = function(...) record('enter', ...) end }");
    }
    // The local position is the one to compare, because head, end and the blade share the same
    // parent and the run is measured in its space.
    engine::Vector3 blade() { return blade_->transform()->localPosition(); }
    // The spin's z angle less `expected`, brought into [-180, 180].
    float spinOff(float expected) {
        // Euler angles may be read back as 270 for -90, or as just under 360 for 0. The remainder
        // takes out whole turns, so 270 against an expected -90 gives 0 and not 360.
        return std::remainder(spin_->transform()->localEulerAngles().z - expected, 360.0f);
    }

    engine::GameObject* trapObject_ = nullptr;
    engine::BoxCollider* trapCollider_ = nullptr;
    CTrapJuChi* trap_ = nullptr;
    engine::GameObject* blade_ = nullptr;
    engine::BoxCollider* bladeCollider_ = nullptr;
    engine::GameObject *spin_ = nullptr, *backward_ = nullptr, *forward_ = nullptr;
};

TEST_F(SawBladeTest, StandsStillUntilInitThenBindsTheBladeAndSwapsTheColliders) {
    blade_->transform()->setLocalPosition({3, 1, 2});
    trap_->speed = 2;
    // The speed is already set, so only the missing Init keeps the blade in place during this half
    // second.
    frames(4);
    EXPECT_EQ(blade(), (engine::Vector3{3, 1, 2}));
    trap_->Init(table("trap"));
    EXPECT_TRUE(trap_->isLaunch);
    EXPECT_TRUE(bladeCollider_->enabled());
    EXPECT_FALSE(trapCollider_->enabled());
    EXPECT_EQ(trap_->juchiChild.get(), spin_->transform());
    EXPECT_EQ(trap_->juchiChild_fx1.get(), forward_->transform());
    EXPECT_EQ(trap_->juchiChild_fx2.get(), backward_->transform());
    // Its contacts reach the trap's table through the blade's unit component.
    blade_->getComponent<CUnitComponent>()->onTriggerEnter(*trapCollider_);
    // Three arguments arrive: the table given to Init, then the object that was touched, then the
    // blade that touched it.
    EXPECT_EQ(calls(), "enter 3 trap Trap juchi");
}

TEST_F(SawBladeTest, ReflectsAtTheEndTurnsItsEffectsAndSpinsWithTheNewSpeed) {
    blade_->transform()->setLocalPosition({9.5f, 1, 2});
    trap_->speed = 2;
    trap_->Init(table("trap"));
    frames(1, 0.5f);  // p = 10.5 > 10: the speed turns and the blade lands on 9.5
    EXPECT_FLOAT_EQ(trap_->speed, -2);
    // The overshoot is folded back and not cut off: 10.5 is 0.5 past the end, so the blade lands
    // at 10 - 0.5 = 9.5, where it started. Only the changed sign of the speed tells this from
    // standing still.
    EXPECT_FLOAT_EQ(blade().x, 9.5f);
    EXPECT_FLOAT_EQ(blade().y, 1);
    EXPECT_FLOAT_EQ(blade().z, 2);
    // The effects are chosen from the speed before the turn, while the spin already uses the speed
    // after it. They therefore catch up with a turn one frame late.
    EXPECT_TRUE(forward_->activeSelf());  // this frame still moved forward
    EXPECT_FALSE(backward_->activeSelf());
    EXPECT_NEAR(spinOff(0), 0, 1e-2);  // -(-2 x 0.5 x 720): two whole turns
    frames(1, 0.0625f);
    // One plain step back: 9.5 - 2 x 0.0625 = 9.375. The spin is -(-2 x 0.0625 x 720) = 90
    // degrees.
    EXPECT_FLOAT_EQ(blade().x, 9.375f);
    EXPECT_FALSE(forward_->activeSelf());
    EXPECT_TRUE(backward_->activeSelf());
    EXPECT_NEAR(spinOff(90), 0, 1e-2);
}

TEST_F(SawBladeTest, ReflectsAtTheHeadAndRunsAlongZWhenTheTrackIsNotWider) {
    // Equal sides count as not wider, so the blade runs along z and its x must stay at 4.
    trap_->width = 1;
    trap_->height = 1;
    blade_->transform()->setLocalPosition({4, 0, 0.05f});
    trap_->speed = -1;
    trap_->Init(table("trap"));
    frames(1);  // p = -0.075 < 0: reflected to 0.075, speed +1
    EXPECT_NEAR(blade().z, 0.075f, 1e-5);
    EXPECT_FLOAT_EQ(blade().x, 4);
    EXPECT_FLOAT_EQ(trap_->speed, 1);
    EXPECT_TRUE(backward_->activeSelf());
    EXPECT_FALSE(forward_->activeSelf());
    // The spin takes the speed after the turn: -(1 x 0.125 x 720).
    EXPECT_NEAR(spinOff(-90), 0, 1e-2);
}

TEST_F(SawBladeTest, ABladeWithoutWhatItNeedsIsAScriptErrorNamingIt) {
    // Each case leaves out a single thing from an otherwise complete trap, so the error can only
    // come from that thing.
    struct Case {
        const char* broken;
        const char* message;
    };
    const Case cases[] = {
        {"children", "juchi has 2 children, 3 needed"},
        {"collider", "juchi has no BoxCollider"},
        {"unit", "juchi has no CUnitComponent"},
        {"juchi", "juchi is not set"},
        {"end", "end is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken);
        // The blade is named juchi2 while the messages say juchi, so they name the trap's field
        // and not the object found in it.
        auto* blade = object("juchi2", trapObject_);
        if (std::string(c.broken) != "collider") blade->addComponent<engine::BoxCollider>();
        if (std::string(c.broken) != "unit") blade->addComponent<CUnitComponent>();
        for (int i = 0; i < (std::string(c.broken) == "children" ? 2 : 3); ++i) object("part", blade);
        auto* trap = object("Trap2")->addComponent<CTrapJuChi>();
        trap->head = trap_->head;
        trap->end = std::string(c.broken) == "end" ? engine::ObjectRef<engine::Transform>() : trap_->end;
        if (std::string(c.broken) != "juchi") trap->juchi = blade->transform();
        // Each case replaces this global. It is handed over as a base component pointer, and the
        // script can still call the trap's own Init on it.
        lua_.globals().set("brokenTrap", static_cast<engine::Component*>(trap));
        // Runs Init from Lua and returns the text of the error it raises. If nothing is raised the
        // text is empty, the search for the message fails and so does the test.
        const std::string error = [&] {
            try {
                run("brokenTrap:Init({})");
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
            return std::string();
        }();
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A failed Init must not leave the trap launched, or later frames would move a blade whose
        // parts were never fully bound.
        EXPECT_FALSE(trap->isLaunch);
    }
}

class TowersTest : public testing::BattleFixture {
protected:
    TowersTest() {
        // Each function records under its own label, so a tower that calls the wrong one shows up
        // in the text.
        run(R"(
tower = { name = 'tower' }
function tower.setJiGuangTaInfo(...) record('laser', ...) end
function tower.setMoFaTaInfo(...) record('magic', ...) end
function tower.setPenHuoTaInfo(...) record('flame', ...) end
function tower.onTriggerEnter(...) record('flame enter', ...) end
)");
    }
};

TEST_F(TowersTest, LaserAndMagicTowersHandTheirDelayToTheScriptOnEveryInit) {
    auto* laser = object("Laser")->addComponent<CTrapJiGuangTa>();
    laser->SetJiGuangTaInfo(1.5f);
    laser->Init(table("tower"));
    // A second Init isn't ignored: it calls the script again with the same stored delay, hence two
    // laser entries.
    laser->Init(table("tower"));
    auto* magic = object("Magic")->addComponent<CTrapMoFaTa>();
    magic->SetMoFaTaInfo(0.25f);
    magic->Init(table("tower"));
    EXPECT_EQ(calls(), "laser 2 tower 1.5;laser 2 tower 1.5;magic 2 tower 0.25");

    run("plain = {}");
    laser->Init(table("plain"));
    magic->Init(table("plain"));
    // A table without the function makes each tower log one error, and Init returns normally
    // instead of raising a script error.
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "LuaFunction is null"), 2u);
}

TEST_F(TowersTest, ScriptsSetTheDelaysAndStartTheTowersThroughTheBoundMembers) {
    lua_.globals().set("laser", static_cast<engine::Component*>(object("Laser")->addComponent<CTrapJiGuangTa>()));
    lua_.globals().set("magic", static_cast<engine::Component*>(object("Magic")->addComponent<CTrapMoFaTa>()));
    run(R"(
laser:SetJiGuangTaInfo(2)
magic.delay = 0.5
magic:SetMoFaTaInfo(magic.delay * 3)
laser:Init(tower)
magic:Init(tower)
)");
    // The magic delay was set to 0.5 as a field, read back and tripled by the script, so 1.5 shows
    // that both reading and writing reach the same value.
    EXPECT_EQ(calls(), "laser 2 tower 2;magic 2 tower 1.5");
}

class FlameTowerTest : public TowersTest {
protected:
    FlameTowerTest() {
        tower_ = object("Flame")->addComponent<CTrapPenHuoTa>();
        const char* names[] = {"left", "right", "top", "bottom"};
        // Names, slots and nozzles_ share the order left, right, top, bottom, so one index means
        // the same side in all three. Keep them in step when changing any of them.
        engine::ObjectRef<CUnitComponent>* slots[] = {&tower_->leftNozzle, &tower_->rightNozzle, &tower_->topNozzle,
                                                      &tower_->bottomNozzle};
        for (int i = 0; i < 4; ++i) {
            // The unit component sits on a child of the nozzle object. Showing or hiding a side
            // acts on the nozzle, while Init binds the script table to the unit below it.
            nozzles_[i] = object(std::string(names[i]) + "Nozzle", tower_->gameObject());
            *slots[i] = object(std::string(names[i]) + "Fire", nozzles_[i])->addComponent<CUnitComponent>();
        }
    }
    CTrapPenHuoTa* tower_ = nullptr;
    engine::GameObject* nozzles_[4] = {};
};

TEST_F(FlameTowerTest, TheScriptGetsLeftTopRightBottomAndOnlyValidNozzlesAreBound) {
    tower_->leftValid = 1;
    tower_->leftDelay = 0.5f;
    // Only the value 1 counts as valid. With 2 the right nozzle stays unbound, but the number
    // still goes to the script unchanged.
    tower_->rightValid = 2;
    tower_->rightDelay = 1.5f;
    tower_->topValid = 1;
    tower_->topDelay = 2.5f;
    tower_->bottomValid = 0;
    tower_->bottomDelay = 3.5f;
    tower_->Init(table("tower"));
    // Nine arguments: the table, then a flag and a delay for each side. Top comes before right
    // here, unlike in SetPenHuoTaInfo, and the four different delays would reveal a swapped pair.
    EXPECT_EQ(calls(), "flame 9 tower 1 0.5 1 2.5 2 1.5 0 3.5");
    EXPECT_TRUE(tower_->leftNozzle->luaTable.isSet());
    EXPECT_TRUE(tower_->topNozzle->luaTable.isSet());
    EXPECT_FALSE(tower_->rightNozzle->luaTable.isSet());
    EXPECT_FALSE(tower_->bottomNozzle->luaTable.isSet());
    // Init shows and hides nothing.
    for (auto* nozzle : nozzles_) EXPECT_TRUE(nozzle->activeSelf());
}

TEST_F(FlameTowerTest, WithoutTheScriptFunctionTheNozzlesStayBound) {
    tower_->rightValid = 1;
    run("plain = {}");
    tower_->Init(table("plain"));
    EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "LuaFunction is null"));
    // Binding doesn't depend on the script call succeeding: the missing function is logged, and
    // the valid nozzle still has its table.
    EXPECT_TRUE(tower_->rightNozzle->luaTable.isSet());
}

TEST_F(FlameTowerTest, SetPenHuoTaInfoStoresTheSettingsAndShowsOnlyNozzlesFlaggedOne) {
    lua_.globals().set("flame", static_cast<engine::Component*>(tower_));
    // The pairs here go left, right, top, bottom: right gets flag 2 and delay 1.5, top gets 0 and
    // 2.5.
    run("flame:SetPenHuoTaInfo(1, 0.5, 2, 1.5, 0, 2.5, 1, 3.5)");
    EXPECT_TRUE(nozzles_[0]->activeSelf());
    // The flag 2 hides the nozzle just as 0 does, although the value is stored as 2.
    EXPECT_FALSE(nozzles_[1]->activeSelf());
    EXPECT_FALSE(nozzles_[2]->activeSelf());
    EXPECT_TRUE(nozzles_[3]->activeSelf());
    EXPECT_EQ(tower_->rightValid, 2);
    EXPECT_FLOAT_EQ(tower_->topDelay, 2.5f);
    EXPECT_FLOAT_EQ(tower_->bottomDelay, 3.5f);
    // The top nozzle is hidden at this point, yet the script can still reach its unit and read the
    // object's name.
    run("flameSeen = flame.leftDelay .. ' ' .. flame.rightValid .. ' ' .. flame.topNozzle.gameObject.name");
    EXPECT_EQ(lua_.globals().get<std::string>("flameSeen"), "0.5 2 topFire");
}

}  // namespace
}  // namespace quillmoor
