// Reading tree files: what a file may say and the one line that names a refused file's fault;
// the library that shares a file's tree among agents, each with its own state; and agents
// loading and ticking trees by name.
#include "Walker.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/bt/TreeLibrary.h"
#include "engine/bt/TreeReader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::bt {
namespace {

// A faulty tree text with the line, counted from 1, and the complete message that reading it must
// give.
struct RefusedCase {
    const char* xml;
    int line;
    const char* error;
};

TEST(TreeReaderTest, RefusesFaultsWithTheirLineAndName) {
    const RefusedCase cases[] = {
        {"<root><BehaviorTree ID=\"A\">\n<Sequence>\n<Walk/>\n</Sequence></BehaviorTree></root>", 3, "unknown node 'Walk'"},
        {"<root><BehaviorTree ID=\"A\">\n<Action ID=\"Jump\"/></BehaviorTree></root>", 2, "unknown node 'Jump'"},
        {"<root><BehaviorTree ID=\"A\">\n<Action ID=\"Step\" id=\"1\" ids=\"2\"/></BehaviorTree></root>", 2,
         "unknown attribute 'ids' of Step"},
        {"<root><BehaviorTree ID=\"A\">\n<Step id=\"{speed}\"/></BehaviorTree></root>", 2, "unknown property 'speed'"},
        {"<root><BehaviorTree ID=\"A\">\n\n<Compare left=\"Speed()\" operator=\"==\" right=\"1\"/></BehaviorTree></root>", 3,
         "unknown method 'Speed'"},
        {"<root><BehaviorTree ID=\"A\">\n<Step/></BehaviorTree></root>", 2, "Step needs the attribute 'id'"},
        {"<root><BehaviorTree ID=\"A\">\n<Step id=\"1\" speed=\"2\"/></BehaviorTree></root>", 2, "unknown attribute 'speed' of Step"},
        {"<root><BehaviorTree ID=\"A\">\n<Step id=\"fast\"/></BehaviorTree></root>", 2, "'fast' is not a int"},
        {"<root><BehaviorTree ID=\"A\">\n<Step id=\"{mood}\"/></BehaviorTree></root>", 2, "argument id of Step takes int, not '{mood}'"},
        {"<root><BehaviorTree ID=\"A\">\n<Compare left=\"{marks}\" operator=\"==\" right=\"1\"/></BehaviorTree></root>", 2,
         "'marks' is a list: name an element, as {marks[0]}"},
        {"<root><BehaviorTree ID=\"A\">\n<Compare left=\"{mood}\" operator=\"==\" right=\"{energy}\"/></BehaviorTree></root>", 2,
         "cannot compare string with int"},
        {"<root><BehaviorTree ID=\"A\">\n<Compare left=\"{energy}\" operator=\"~\" right=\"1\"/></BehaviorTree></root>", 2,
         "unknown operator '~'"},
        {"<root><BehaviorTree ID=\"A\">\n<Assign target=\"Distance()\" value=\"1\"/></BehaviorTree></root>", 2,
         "the target of Assign must be a {property}: 'Distance()'"},
        {"<root><BehaviorTree ID=\"A\">\n<Inverter/></BehaviorTree></root>", 2, "Inverter takes exactly one child"},
        {"<root><BehaviorTree ID=\"A\">\n<Step id=\"1\"><Step id=\"2\"/></Step></BehaviorTree></root>", 2, "Step takes no children"},
        {"<root><BehaviorTree ID=\"A\">\n<Parallel success_count=\"3\"><Step id=\"1\"/><Step id=\"2\"/></Parallel></BehaviorTree></root>",
         2, "success_count 3 does not fit 2 children"},
        {"<root><BehaviorTree ID=\"A\">\n<WeightedRandom weights=\"1;2\"><Step id=\"1\"/></WeightedRandom></BehaviorTree></root>", 2,
         "WeightedRandom has 2 weights for 1 children"},
        {"<root><BehaviorTree ID=\"A\">\n<Delay delay_msec=\"-5\"><Step id=\"1\"/></Delay></BehaviorTree></root>", 2,
         "delay_msec must be a number of milliseconds, 0 or more: '-5'"},
        {"<root main_tree_to_execute=\"A\">\n<BehaviorTree ID=\"A\"><SubTree ID=\"B\"/></BehaviorTree>\n"
         "<BehaviorTree ID=\"B\">\n<Sequence><SubTree ID=\"A\"/></Sequence></BehaviorTree></root>",
         4, "tree 'A' includes itself"},
        {"<root main_tree_to_execute=\"Main\">\n<BehaviorTree ID=\"A\"><Step id=\"1\"/></BehaviorTree></root>", 1, "unknown tree 'Main'"},
        {"<root>\n<BehaviorTree ID=\"A\"><Step id=\"1\"/></BehaviorTree>\n<BehaviorTree ID=\"B\"><Step id=\"1\"/></BehaviorTree></root>", 1,
         "several trees and no main_tree_to_execute"},
        {"<tree/>", 1, "the document element must be <root>"},
        {"<root>\n<BehaviorTree ID=\"A\">\n<Sequence>\n</BehaviorTree></root>", 4, "malformed XML: Start-end tags mismatch"},
        {"", 1, "malformed XML: No document element found"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.xml);
        // Names of nodes, properties and methods are checked against the agent type while reading,
        // so a misspelt one is refused before any agent runs the tree. The error holds no file
        // name; the library puts file and line in front of it.
        TreeReadResult r = readTree(c.xml, "t.xml", walkerType());
        EXPECT_FALSE(r.tree);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(TreeReaderTest, ReadsTheEditorsFormsAndSkipsTheirPalette) {
    // <Control ID="Sequence"> means the same as <Sequence>, and likewise for Action, Decorator and
    // Condition. The name and _autoremap attributes are accepted without being arguments of the
    // node, and TreeNodesModel is not taken for a tree.
    const char* xml = R"(<?xml version="1.0"?>
<root main_tree_to_execute="Main" format_version="4">
  <BehaviorTree ID="Main">
    <Control ID="Sequence" name="steps">
      <Action ID="Step" id="1" name="first"/>
      <Decorator ID="Inverter"><Condition ID="Compare" left="{energy}" operator="&gt;" right="0"/></Decorator>
      <SubTree ID="Other" _autoremap="true"/>
    </Control>
  </BehaviorTree>
  <BehaviorTree ID="Other"><Step id="2"/></BehaviorTree>
  <TreeNodesModel><Action ID="Step"><input_port name="id"/></Action></TreeNodesModel>
</root>)";
    TreeReadResult r = readTree(xml, "t.xml", walkerType());
    ASSERT_TRUE(r.tree) << r.line << ": " << r.error;
    Engine engine;
    auto* walker = GameObject::create(engine.scene(), "w")->addComponent<Walker>();
    // The state of a run is kept outside the tree and handed to each tick, which is what lets one
    // tree serve many agents. It starts out empty.
    std::vector<NodeState> states;
    // Step 2 is reached only if the Inverter succeeds, so the comparison must fail: the walker's
    // energy is left at its default, which is not above 0.
    EXPECT_EQ(r.tree->tick(*walker, states, 0), Status::Success);
    EXPECT_EQ(walker->takeCalls(), "1 2 ");
}

// Gives each test its own folder of tree files, a log capture and an engine. The library is shared
// by the whole process, so it is emptied before and after; otherwise a tree read by one test could
// answer a load in the next.
class TreeLibraryTest : public ::testing::Test {
protected:
    TreeLibraryTest() {
        // Members are built before this body runs, so the folder's path is already available.
        TreeLibrary::shared().clear();
        TreeLibrary::shared().setFolder((dir_ / "trees").string());
    }
    ~TreeLibraryTest() override {
        TreeLibrary::shared().clear();
        TreeLibrary::shared().setFolder("");
    }
    // writeAtomic creates missing folders, so names such as "monsters/walk.xml" work directly.
    void write(const std::string& name, const std::string& text) {
        files::writeAtomic((dir_ / "trees" / name).string(), text);
    }
    Walker* walker(const char* name) { return GameObject::create(engine_.scene(), name)->addComponent<Walker>(); }

    testsupport::TempDir dir_;
    // Declared before the engine and therefore destroyed after it, so lines logged while the
    // engine shuts down still find the capture alive.
    LogCapture log_;
    Engine engine_;
};

TEST_F(TreeLibraryTest, AgentsShareAFilesTreeEachWithItsOwnStateAndProperties) {
    write("monsters/walk.xml", R"(<root><BehaviorTree ID="Walk"><Sequence>
  <Step id="{energy}"/><Step id="2"/>
</Sequence></BehaviorTree></root>)");
    Walker* a = walker("a");
    Walker* b = walker("b");
    // The tree names {energy} without holding its value; each agent supplies its own when it
    // ticks.
    a->energy = 10;
    b->energy = 20;
    ASSERT_TRUE(a->loadTree("monsters/walk"));
    // The extension is optional, and both spellings lead to the same file.
    ASSERT_TRUE(b->loadTree("monsters/walk.xml"));
    EXPECT_EQ(a->treeFile(), (dir_ / "trees/monsters/walk.xml").string());
    // Equal pointers show that the second load returns the tree already held, not a second reading
    // of the file.
    EXPECT_EQ(TreeLibrary::shared().load("monsters/walk", walkerType()).get(),
              TreeLibrary::shared().load("monsters/walk", walkerType()).get());

    // Step 2 answers Running once for this agent and Success after that. The first tick of a
    // therefore calls 10 and 2 and stops there; its second resumes at Step 2 without repeating the
    // first step, so only "2 " is recorded. Taking the calls also empties the record.
    a->answer(2, {Status::Running});
    EXPECT_EQ(a->tick(), Status::Running);
    EXPECT_EQ(b->tick(), Status::Success);
    EXPECT_EQ(a->takeCalls(), "10 2 ");
    EXPECT_EQ(b->takeCalls(), "20 2 ");
    EXPECT_EQ(a->tick(), Status::Success);  // a goes on where it was; b's run did not move it
    EXPECT_EQ(a->takeCalls(), "2 ");

    // The file is read once: a changed file is seen only after the library forgets its trees.
    write("monsters/walk.xml", R"(<root><BehaviorTree ID="Walk"><Step id="3"/></BehaviorTree></root>)");
    ASSERT_TRUE(b->loadTree("monsters/walk"));
    b->tick();
    EXPECT_EQ(b->takeCalls(), "20 2 ");
    TreeLibrary::shared().clear();
    // Clearing the library is followed by a new load, which reads the file again and gives the
    // agent the changed tree.
    ASSERT_TRUE(b->loadTree("monsters/walk"));
    b->tick();
    EXPECT_EQ(b->takeCalls(), "3 ");
    // Sharing, reloading and clearing are all silent when nothing fails.
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(TreeLibraryTest, AFileThatCannotBeLoadedLeavesTheAgentWithoutATreeAndOneLogLine) {
    write("good.xml", R"(<root><BehaviorTree ID="A"><Step id="1"/></BehaviorTree></root>)");
    write("unknown.xml", "<root>\n<BehaviorTree ID=\"A\">\n<Sequence><Run/></Sequence>\n</BehaviorTree></root>");
    write("broken.xml", "<root><BehaviorTree ID=\"A\">\n<Step id=\"1\">");
    Walker* w = walker("w");
    const std::string folder = (dir_ / "trees").string();
    const std::pair<const char*, std::string> cases[] = {
        {"", "behaviour tree in " + folder + ": no tree name given"},
        {"missing", "behaviour tree " + folder + "/missing.xml: no such file"},
        {"unknown", "behaviour tree " + folder + "/unknown.xml:3: unknown node 'Run'"},
        {"broken", "behaviour tree " + folder + "/broken.xml:2: malformed XML: Start-end tags mismatch"},
    };
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        // A good tree is loaded first, so the checks below show that a failed load drops it
        // instead of leaving the agent running the old one.
        ASSERT_TRUE(w->loadTree("good"));
        log_.clear();
        EXPECT_FALSE(w->loadTree(name));
        EXPECT_FALSE(w->hasTree());
        // Ticking without a tree is allowed. It adds no log line either, as the count of one below
        // is taken after it.
        EXPECT_EQ(w->tick(), Status::Invalid);
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_EQ(log_.lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log_.lines()[0].text, line);
    }
    // A refused file is not kept: mended, it loads.
    write("unknown.xml", R"(<root><BehaviorTree ID="A"><Step id="1"/></BehaviorTree></root>)");
    EXPECT_TRUE(w->loadTree("unknown"));
}

TEST_F(TreeLibraryTest, AgentTicksCountTheScenesScaledTime) {
    write("wait.xml", R"(<root><BehaviorTree ID="A"><Delay delay_msec="1000"><Step id="1"/></Delay></BehaviorTree></root>)");
    Walker* w = walker("w");
    ASSERT_TRUE(w->loadTree("wait"));
    // With the scale at 0.5, three frames of 0.25 s add 3 × 0.125 = 0.375 s, short of the delay's
    // 1000 ms. At scale 4 a single frame adds a full second.
    engine_.time().setTimeScale(0.5f);
    // This first tick starts the delay, which counts from here and not from the load.
    EXPECT_EQ(w->tick(), Status::Running);
    for (int i = 0; i < 3; ++i) engine_.runFrame(0.25f);  // 0.375 s of game time
    EXPECT_EQ(w->tick(), Status::Running);
    engine_.time().setTimeScale(4);
    engine_.runFrame(0.25f);  // 1.375 s
    // The delay is over, so its child runs in this same tick and its Success becomes the result.
    EXPECT_EQ(w->tick(), Status::Success);
}

}  // namespace
}  // namespace engine::bt
