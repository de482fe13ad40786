// What each node kind does tick by tick, on a test agent whose Step actions answer from a script:
// every tick is written as the steps it called and the status it gave, "1 2 -> running".
#include "Walker.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/bt/TreeReader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace engine::bt {
namespace {

std::string inMainTree(std::string_view node) {
    return "<root main_tree_to_execute=\"Main\">\n<BehaviorTree ID=\"Main\">\n" + std::string(node) +
           "\n</BehaviorTree>\n</root>\n";
}

class TreeNodesTest : public ::testing::Test {
protected:
    // Each read starts a fresh run: the states belong to the tree ticked before, so they are
    // emptied when tree_ changes. The walker is left alone, and its answers and properties carry
    // over to the next tree.
    void read(std::string_view xml) {
        TreeReadResult r = readTree(xml, "walker.xml", walkerType());
        ASSERT_TRUE(r.tree) << "line " << r.line << ": " << r.error;
        tree_ = r.tree;
        states_.clear();
    }
    // The tick is finished before the calls are taken, so the text holds just this tick's calls.
    // If the tick throws, they stay in the walker for the test to take itself.
    std::string tick() {
        Status s = tree_->tick(*walker_, states_, now_);
        return walker_->takeCalls() + "-> " + std::string(statusName(s));
    }
    std::vector<std::string> ticks(int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(tick());
        return out;
    }

    // Must stay above walker_, whose initialiser creates its object in this engine's scene:
    // members are initialised in the order they are declared.
    Engine engine_;
    Walker* walker_ = GameObject::create(engine_.scene(), "walker")->addComponent<Walker>();
    // Held as const, so a run's progress cannot be kept in this object's plain members; it goes
    // into states_, which every tick is handed.
    std::shared_ptr<const BehaviorTree> tree_;
    std::vector<NodeState> states_;
    // Game time in seconds, moved only by hand. Node attributes are in milliseconds, so a delay of
    // 500 is over at 0.5.
    double now_ = 0;
};

// One row: a node, the scripted answers by step id, and the text expected from each tick. The
// length of `ticks` also sets how many ticks are run. An id with no answers succeeds at each call.
struct TickCase {
    const char* what;
    const char* node;
    std::map<int, std::vector<Status>> answers;
    std::vector<std::string> ticks;
};

constexpr Status S = Status::Success, F = Status::Failure, R = Status::Running, I = Status::Invalid;

// Most rows tick once more after the node has finished, to show that it starts over with nothing
// left from the last run. A halted child shows the same way: the nested sequence calls its first
// step again instead of going on from the one that was running.
TEST_F(TreeNodesTest, ControlNodesAndDecoratorsTickByTick) {
    // Scripts are used up across ticks. In the repeat row, {S, R, S, S} gives one finished cycle
    // and a running one, then two more successes make three cycles, and the third tick runs on
    // default successes. In the first parallel row, step 1 succeeds in the second tick; with step
    // 2's earlier success that makes two, so the node ends before the sequence is ticked.
    const TickCase cases[] = {
        {"a sequence resumes at its running child",
         R"(<Sequence><Step id="1"/><Step id="2"/><Step id="3"/></Sequence>)",
         {{2, {R}}},
         {"1 2 -> running", "2 3 -> success", "1 2 3 -> success"}},
        {"a failing child ends a sequence, which starts over",
         R"(<Sequence><Step id="1"/><Step id="2"/><Step id="3"/></Sequence>)",
         {{2, {F}}},
         {"1 2 -> failure", "1 2 3 -> success"}},
        {"a reactive sequence ticks its earlier children again",
         R"(<ReactiveSequence><Step id="1"/><Step id="2"/></ReactiveSequence>)",
         {{2, {R, R}}},
         {"1 2 -> running", "1 2 -> running", "1 2 -> success"}},
        {"a reactive sequence halts its running child when an earlier one fails",
         R"(<ReactiveSequence><Step id="1"/><Sequence><Step id="2"/><Step id="3"/></Sequence></ReactiveSequence>)",
         {{1, {S, F}}, {3, {R}}},
         {"1 2 3 -> running", "1 -> failure", "1 2 3 -> success"}},
        {"a fallback resumes at its running child",
         R"(<Fallback><Step id="1"/><Step id="2"/></Fallback>)",
         {{1, {F}}, {2, {R, F}}},
         {"1 2 -> running", "2 -> failure", "1 -> success"}},
        {"a reactive fallback halts its running child when an earlier one succeeds",
         R"(<ReactiveFallback><Step id="1"/><Sequence><Step id="2"/><Step id="3"/></Sequence></ReactiveFallback>)",
         {{1, {F, S, F}}, {3, {R}}},
         {"1 2 3 -> running", "1 -> success", "1 2 3 -> success"}},
        {"invalid ends the tick at every level",
         R"(<Sequence><Step id="1"/><Fallback><Step id="2"/><Step id="3"/></Fallback><Step id="4"/></Sequence>)",
         {{2, {I}}},
         {"1 2 -> invalid", "1 2 4 -> success"}},
        {"a parallel succeeds at its success count and halts the rest",
         R"(<Parallel success_count="2" failure_count="2"><Step id="1"/><Step id="2"/><Sequence><Step id="3"/><Step id="4"/></Sequence></Parallel>)",
         {{1, {R, S}}, {2, {S, R}}, {3, {R}}},
         {"1 2 3 -> running", "1 -> success", "1 2 3 4 -> success"}},
        {"a parallel of all children fails at the first failure",
         R"(<Parallel><Step id="1"/><Step id="2"/></Parallel>)",
         {{1, {R}}, {2, {F}}},
         {"1 2 -> failure"}},
        {"a parallel fails once its success count is out of reach",
         R"(<Parallel success_count="-1" failure_count="2"><Step id="1"/><Step id="2"/></Parallel>)",
         {{1, {F}}},
         {"1 -> failure"}},
        {"a parallel does not tick children that have finished",
         R"(<Parallel><Step id="1"/><Step id="2"/></Parallel>)",
         {{2, {R, R}}},
         {"1 2 -> running", "2 -> running", "2 -> success"}},
        {"an inverter swaps success and failure",
         R"(<Inverter><Step id="1"/></Inverter>)",
         {{1, {S, F, R}}},
         {"1 -> failure", "1 -> success", "1 -> running"}},
        {"forced results",
         R"(<Sequence><ForceSuccess><Step id="1"/></ForceSuccess><ForceFailure><Step id="2"/></ForceFailure></Sequence>)",
         {{1, {F, R}}},
         {"1 2 -> failure", "1 -> running", "1 2 -> failure"}},
        {"a repeat runs its child the number of cycles, across ticks",
         R"(<Repeat num_cycles="3"><Step id="1"/></Repeat>)",
         {{1, {S, R, S, S}}},
         {"1 1 -> running", "1 1 -> success", "1 1 1 -> success"}},
        {"a repeat ends at a failure",
         R"(<Repeat num_cycles="3"><Step id="1"/></Repeat>)",
         {{1, {S, F}}},
         {"1 1 -> failure", "1 1 1 -> success"}},
        {"a repeat for ever runs its child once a tick",
         R"(<Repeat num_cycles="-1"><Step id="1"/></Repeat>)",
         {},
         {"1 -> running", "1 -> running"}},
        {"a retry tries again after failures, up to its attempts",
         R"(<RetryUntilSuccessful num_attempts="3"><Step id="1"/></RetryUntilSuccessful>)",
         {{1, {F, S, F, F, F}}},
         {"1 1 -> success", "1 1 1 -> failure"}},
        {"a subtree runs in place and keeps its own place",
         R"(<Sequence><Step id="1"/><SubTree ID="Sub"/></Sequence>
</BehaviorTree><BehaviorTree ID="Sub"><Sequence><Step id="2"/><Step id="3"/></Sequence>)",
         {{3, {R}}},
         {"1 2 3 -> running", "3 -> success"}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The walker is shared by all rows, so an answer left unused by one row would be the first
        // one given in the next.
        walker_->answers.clear();
        // The table holds vectors and the walker deques, so the statuses are copied by iterator.
        for (const auto& [id, statuses] : c.answers) walker_->answers[id].assign(statuses.begin(), statuses.end());
        read(inMainTree(c.node));
        EXPECT_EQ(ticks(static_cast<int>(c.ticks.size())), c.ticks);
    }
}

// The delay's child is not called until 0.5 has passed. The timeout counts from the tick that
// first reaches it, 0.5, not from the start of the sequence: 0.9 s have gone at 1.4 and the full
// second at 1.5.
TEST_F(TreeNodesTest, TimeoutAndDelayCountGameTime) {
    read(inMainTree(R"(<Sequence><Delay delay_msec="500"><Step id="1"/></Delay><Timeout msec="1000"><Step id="2"/></Timeout></Sequence>)"));
    // Two running answers are enough: the ticks at 0.5 and 1.4 use them. At 1.5 the timeout fails
    // without calling the step, so no answer is spent and the step succeeds at 2.1.
    walker_->answer(2, {R, R});
    EXPECT_EQ(tick(), "-> running");
    now_ = 0.4;
    EXPECT_EQ(tick(), "-> running");
    now_ = 0.5;
    EXPECT_EQ(tick(), "1 2 -> running");  // the timeout starts now
    now_ = 1.4;
    EXPECT_EQ(tick(), "2 -> running");
    now_ = 1.5;
    EXPECT_EQ(tick(), "-> failure");  // still running a second after it started
    // Everything starts over: the delay waits again from now.
    now_ = 1.6;
    EXPECT_EQ(tick(), "-> running");
    now_ = 2.1;
    EXPECT_EQ(tick(), "1 2 -> success");
}

// Covers both ways to write an action: the method name as the element, or Action with the name in
// ID. In the second form `ID` picks the method and `id` is its argument; XML tells the two apart
// by case.
TEST_F(TreeNodesTest, ActionsPassLiteralsAndPropertiesAndMapResults) {
    read(inMainTree(R"(<Sequence>
  <Step id="{energy}"/>
  <Action ID="Step" id="7"/>
  <Note text="{mood}"/>
  <Ready/>
</Sequence>)"));
    // Set after the tree is read, and changed again between ticks without another read: a name in
    // braces is looked up when its node is ticked, so the second tick passes 0.
    walker_->energy = 4;
    walker_->mood = "calm";
    EXPECT_EQ(tick(), "4 7 calm -> success");  // Note gives nothing: success; Ready: true
    walker_->energy = 0;
    EXPECT_EQ(tick(), "0 7 calm -> failure");  // Ready: false
}

TEST_F(TreeNodesTest, ComparesPropertiesMethodResultsAndLiterals) {
    struct Case {
        const char* left;
        const char* op;
        const char* right;
        bool holds;
    };
    walker_->energy = 3;
    walker_->distance = 2.5f;
    // Floats near 2.5 are about 0.00000024 apart, so as a float this value would round to 2.5 and
    // the "greater than distance" row would fail.
    walker_->stamina = 2.5000001;
    walker_->alert = true;
    walker_->mood = "calm";
    walker_->marks = {1.5f, 4};
    // The operators stand inside an XML attribute, hence &lt; and &gt;; a word such as Greater
    // works too. Scaled(2, {energy}) is 2.5 * 2 + 3 = 8. Ready() is true with energy 3, so
    // comparing it with false does not hold.
    const Case cases[] = {
        {"{energy}", "==", "3", true},
        {"{energy}", "!=", "3", false},
        {"{energy}", "&lt;", "{distance}", false},
        {"{distance}", "&lt;=", "2.5", true},
        {"{distance}", "Greater", "{energy}", false},
        {"{stamina}", "&gt;", "{distance}", true},  // a double keeps what a float would lose
        {"{energy}", "&gt;=", "{marks[1]}", false},
        {"{marks[0]}", "&lt;", "{distance}", true},
        {"{alert}", "==", "true", true},
        {"{mood}", "==", "calm", true},
        {"{mood}", "&lt;", "dizzy", true},
        {"Distance()", "==", "2.5", true},
        {"Scaled(2, {energy})", "==", "8", true},
        {"Ready()", "==", "false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " " + c.op + " " + c.right);
        read(inMainTree(std::string("<Compare left=\"") + c.left + "\" operator=\"" + c.op + "\" right=\"" + c.right + "\"/>"));
        // No Step or Note runs here, and the other methods write nothing to the calls, so the text
        // is the bare status.
        EXPECT_EQ(tick(), c.holds ? "-> success" : "-> failure");
    }
}

TEST_F(TreeNodesTest, AssignsPropertiesAndListElements) {
    // The raw string needs its own delimiter: Scaled(1, 10) is followed by a quote, and that pair
    // would end a plain raw string.
    read(inMainTree(R"xml(<Sequence>
  <Assign target="{energy}" value="{distance}"/>
  <Assign target="{stamina}" value="{distance}"/>
  <Assign target="{marks[1]}" value="Scaled(1, 10)"/>
  <Assign target="{alert}" value="true"/>
  <Assign target="{mood}" value="tense"/>
</Sequence>)xml"));
    walker_->distance = 2.75f;
    // The list needs its two elements before the tick, as assigning to an index past the end
    // fails. Element 1 becomes 2.75 * 1 + 10 = 12.75, which a float holds exactly, so the checks
    // can ask for equality.
    walker_->marks = {0, 0};
    EXPECT_EQ(tick(), "-> success");
    EXPECT_EQ(walker_->energy, 2);  // truncated toward zero
    EXPECT_EQ(walker_->stamina, 2.75);
    EXPECT_EQ(walker_->marks, (std::vector<float>{0, 12.75f}));
    EXPECT_TRUE(walker_->alert);
    EXPECT_EQ(walker_->mood, "tense");
}

// Both nodes fail without throwing, so the fallback goes on to step 1 and the tree still succeeds.
// Each warning carries the line of its own node.
TEST_F(TreeNodesTest, AnElementOutOfRangeFailsItsNodeWithAWarning) {
    LogCapture log;
    read(inMainTree(R"(<Fallback>
  <Compare left="{marks[2]}" operator="==" right="0"/>
  <Assign target="{marks[2]}" value="1"/>
  <Step id="1"/>
</Fallback>)"));
    walker_->marks = {1, 2};
    EXPECT_EQ(tick(), "1 -> success");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "behaviour tree walker.xml:4: {marks[2]} is out of range (2 elements)"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "behaviour tree walker.xml:5: {marks[2]} is out of range (2 elements)"));
}

TEST_F(TreeNodesTest, WeightedRandomPicksByWeightAndKeepsARunningPick) {
    read(inMainTree(R"(<WeightedRandom weights="{weightA};{weightB};{weightC}">
  <Step id="1"/><Step id="2"/><Step id="3"/>
</WeightedRandom>)"));
    walker_->weightA = 0;
    walker_->weightB = 0;
    walker_->weightC = 0;
    EXPECT_EQ(tick(), "-> failure");  // nothing to pick

    // Only the second child has any weight, so the pick is certain and needs no seed.
    walker_->weightB = 5;
    walker_->answer(2, {R});
    EXPECT_EQ(tick(), "2 -> running");
    walker_->weightB = 0;
    walker_->weightC = 1;
    EXPECT_EQ(tick(), "2 -> success");  // the running pick goes on, whatever the weights now
    EXPECT_EQ(tick(), "3 -> success");

    // A fixed seed makes the counts repeatable. Weights of 1, 0 and 3 share 4000 picks as about
    // 1000, 0 and 3000; the spread is about 27, so 120 leaves ample room. Each step succeeds at
    // once, so every tick is a new pick.
    Random::shared().initState(7);
    walker_->weightA = 1;
    walker_->weightB = 0;
    walker_->weightC = 3;
    std::map<std::string, int> picks;
    for (int i = 0; i < 4000; ++i) ++picks[tick()];
    EXPECT_EQ(picks.count("2 -> success"), 0u);
    EXPECT_NEAR(picks["1 -> success"], 1000, 120);
    EXPECT_NEAR(picks["3 -> success"], 3000, 120);
}

TEST_F(TreeNodesTest, AnErrorInAnActionLeavesTheRunningNodesAsTheyWere) {
    read(inMainTree(R"(<Sequence><Step id="1"/><Sequence><Step id="2"/><Step id="3"/></Sequence></Sequence>)"));
    walker_->answer(2, {R});
    EXPECT_EQ(tick(), "1 2 -> running");
    walker_->explodeAt = 3;
    EXPECT_THROW(tick(), std::runtime_error);
    // The tick threw before it could take the calls, so they are read here, which also empties
    // them for the next tick. Step notes its call before it throws, so 3 is among them.
    EXPECT_EQ(walker_->takeCalls(), "2 3 ");
    walker_->explodeAt = -1;
    // Step 2 succeeded during the tick that threw and is not called again: the inner sequence had
    // already moved on to step 3, and the exception did not undo that.
    EXPECT_EQ(tick(), "3 -> success");  // on from the step that threw
}

}  // namespace
}  // namespace engine::bt
