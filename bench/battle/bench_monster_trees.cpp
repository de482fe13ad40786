// 200 monsters ticking a tree of 30 nodes that calls their script twice a tick (the distance
// check and the running idle action), one frame through the frame loop, beside a plain C++ loop
// that makes the same two script calls for each monster through the same kept function
// references (the least a tree's two actions can cost). The reactive root walks 21 of the 30
// nodes every tick: its guards, and the running branch, resumed.
#include "app/StoragePaths.h"
#include "battle/CMonsterUnit.h"
#include "engine/base/Application.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/bt/TreeLibrary.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMonsters = 200;
constexpr float kFrame = 1.0f / 45;

// 30 nodes. A reactive sequence ticks from the top every frame; the weighted pick keeps its
// running idle action, so the tree never ends and every tick calls "checkDistance" and
// "idleBehaviour".
constexpr const char* kTree = R"xml(<root main_tree_to_execute="Monster">
  <BehaviorTree ID="Monster">
    <ReactiveSequence>
      <CheckDistance/>
      <Compare left="{mDistance}" operator="&gt;=" right="0"/>
      <Compare left="GetSkillCD(0)" operator="&gt;=" right="0"/>
      <Fallback>
        <Compare left="{mDistance}" operator="&lt;" right="{mAttackDis}"/>
        <Inverter><Compare left="{mIsPatrol}" operator="==" right="true"/></Inverter>
      </Fallback>
      <Assign target="{mAttackWeight1}" value="{mIdleWeight1}"/>
      <Assign target="{mAttackWeight2}" value="{mPatrolWeight1}"/>
      <ForceSuccess><Compare left="{mAtkCount}" operator="&gt;" right="100"/></ForceSuccess>
      <Sequence>
        <Compare left="{mPatrolDis}" operator="&gt;=" right="0"/>
        <Compare left="{mTrackWeight1}" operator="&gt;=" right="0"/>
        <Assign target="{mIsPatrol}" value="false"/>
      </Sequence>
      <Compare left="{mAttackDis}" operator="&gt;" right="0"/>
      <SubTree ID="Wander"/>
    </ReactiveSequence>
  </BehaviorTree>
  <BehaviorTree ID="Wander">
    <Sequence>
      <Fallback>
        <Compare left="{mIdleWeight1}" operator="&gt;" right="0"/>
        <Compare left="{mPatrolWeight1}" operator="&gt;" right="0"/>
      </Fallback>
      <Inverter><Compare left="{mRandomAtkIndex}" operator="&lt;" right="0"/></Inverter>
      <ForceSuccess><Assign target="{mAttackWeight3}" value="{mTrackWeight1}"/></ForceSuccess>
      <WeightedRandom weights="{mIdleWeight1};{mPatrolWeight1};{mTrackWeight1}">
        <Idle/>
        <DoPatrol/>
        <Track/>
      </WeightedRandom>
    </Sequence>
  </BehaviorTree>
</root>
)xml";

// The same two calls from a tree of 3 nodes: what the frame, the component and the two actions
// cost without the rest of the tree.
constexpr const char* kSmallTree = R"(<root><BehaviorTree ID="Monster">
  <ReactiveSequence><CheckDistance/><Idle/></ReactiveSequence>
</BehaviorTree></root>
)";

constexpr const char* kScript = R"(
Monster = {}
Monster.__index = Monster
function Monster:checkDistance() return 3.5 end
function Monster:idleBehaviour() return 3 end
function Monster:doPatrolBehaviour() return 3 end
function Monster:trackBehaviour() return 3 end
function newMonster() return setmetatable({}, Monster) end
)";

struct World {
    World() {
        engine::log::setConsoleLevel(engine::LogLevel::Error);
        dir = std::filesystem::temp_directory_path() / ("qm-bench-bt-" + std::to_string(getpid()));
        engine::Application::instance().setPersistentDataPath(dir.string());
        const std::string folder = quillmoor::StoragePaths::BehaviacExportedFilePath();
        engine::files::writeAtomic(folder + "/nodes30.xml", kTree);
        engine::files::writeAtomic(folder + "/nodes3.xml", kSmallTree);
        lua.start();
        lua.doString(kScript);
    }
    ~World() { std::filesystem::remove_all(dir); }

    engine::LuaTable newMonster() {
        return lua.globals().getFunction("newMonster").call<engine::LuaTable>();
    }

    std::filesystem::path dir;
    engine::LuaState lua;
};

World& world() {
    static World instance;
    return instance;
}

// The same two script calls for each monster from a plain C++ loop, through kept function
// references (the least a tree's two actions can cost).
class PlainLoop {
public:
    explicit PlainLoop(World& w) {
        for (int i = 0; i < kMonsters; ++i) {
            Monster m;
            m.table = w.newMonster();
            m.checkDistance = m.table.getFunction("checkDistance");
            m.idle = m.table.getFunction("idleBehaviour");
            monsters_.push_back(std::move(m));
        }
    }
    void run() {
        for (Monster& m : monsters_) {
            if (auto d = m.checkDistance.call<std::optional<double>>(m.table)) m.distance = static_cast<float>(*d);
            if (auto s = m.idle.call<std::optional<double>>(m.table)) running_ += *s == 3;
        }
        benchmark::DoNotOptimize(running_);
    }

private:
    struct Monster {
        engine::LuaTable table;
        engine::LuaFunction checkDistance, idle;
        float distance = 0;
    };
    std::vector<Monster> monsters_;
    int running_ = 0;
};

double median(std::vector<double>& values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each iteration runs one frame of the monsters' trees and then the plain loop, timing each, so
// that both see the same state of a shared machine; the reported time is the trees' frame and
// x_plain_loop the ratio of the two medians (the goal: at most 2), which the other work of a
// shared machine, landing now in one and now in the other, moves far less than it moves totals.
void TreesBesidePlainLoop(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    World& w = world();
    const std::string treeName = "nodes" + std::to_string(state.range(0));
    auto engine = std::make_unique<engine::Engine>();
    quillmoor::CMonsterConfigData config;
    config.mBehaviourTreeName = treeName;
    config.mAtkRange = 2;
    config.mIdleWeight1 = 1;  // the pick is always the idle action
    std::vector<quillmoor::CMonsterUnit*> monsters;
    for (int i = 0; i < kMonsters; ++i) {
        auto* m = engine::GameObject::create(engine->scene(), "Monster" + std::to_string(i))
                      ->addComponent<quillmoor::CMonsterUnit>();
        m->Init(w.newMonster(), config);
        monsters.push_back(m);
    }
    const auto tree = engine::bt::TreeLibrary::shared().load(treeName, monsters[0]->agentType());
    if (!tree || tree->nodeCount() != static_cast<size_t>(state.range(0))) state.SkipWithError("not the tree described");
    PlainLoop plain(w);
    engine->runFrame(kFrame);  // starts the components
    std::vector<double> trees, loop;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine->runFrame(kFrame);
        const auto between = Clock::now();
        plain.run();
        const auto end = Clock::now();
        trees.push_back(Seconds(between - start).count());
        loop.push_back(Seconds(end - between).count());
        state.SetIterationTime(trees.back());
    }
    for (auto* m : monsters)
        if (m->_status != engine::bt::Status::Running || !m->hasTree()) state.SkipWithError("a tree ended");
    const double treesMedian = median(trees), loopMedian = median(loop);
    state.counters["monsters"] = kMonsters;
    state.counters["plain_loop_us"] = loopMedian * 1e6;
    state.counters["x_plain_loop"] = loopMedian > 0 ? treesMedian / loopMedian : 0;
    engine.reset();
}
BENCHMARK(TreesBesidePlainLoop)->ArgName("nodes")->Arg(30)->Arg(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
