/*
 * Checks the queue of UI rebuilds: which phases run, in what order, and what is refused or
 * dropped. Elements and script callbacks are registered on the canvasUpdates() of a screen and
 * nothing runs until s.frame(). Each call then writes a line into a shared log, so the order of
 * the log is the result under test. The last test looks at an image's mesh instead.
 */
#include "engine/ui/UiFixture.h"

#include "engine/base/Log.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroups.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using engine::CanvasElement;
using engine::CanvasUpdate;
using engine::GameObject;
using ::testing::ElementsAre;
using uitest::Screen;

namespace {

// Uses the enum value as an index, so the phases must count from 0 to 4 in this order. Script
// callbacks get the same numbers: 3 is render, 4 is late.
const char* phaseName(CanvasUpdate p) {
    static const char* names[] = {"pre", "layout", "post", "render", "late"};
    return names[static_cast<int>(p)];
}

// Writes "name:phase" for every call into a shared log; `onRebuild` may act in a phase.
struct Element : CanvasElement {
    // Keeps a pointer to the log, which must therefore outlive the element.
    Element(std::string name, GameObject* go, std::vector<std::string>& log)
        : name(std::move(name)), go(go), log(&log) {}
    void rebuild(CanvasUpdate phase) override {
        // Logs before acting, so lines added by onRebuild follow the phase that caused them.
        log->push_back(name + ":" + phaseName(phase));
        if (onRebuild) onRebuild(phase);
    }
    void layoutComplete() override { log->push_back(name + ":layout done"); }
    void graphicUpdateComplete() override { log->push_back(name + ":graphic done"); }
    engine::Transform* elementTransform() const override { return go ? go->transform() : nullptr; }
    // An element without an object never counts as destroyed.
    bool isElementDestroyed() const override { return go && go->isDestroyed(); }
    std::string name;
    GameObject* go;
    std::vector<std::string>* log;
    std::function<void(CanvasUpdate)> onRebuild;
};

}  // namespace

TEST(CanvasUpdates, PhasesRunInOrderParentsFirstAroundTheToolkitsLayout) {
    Screen s;
    auto& updates = s.ui.canvasUpdates();
    GameObject* parent = s.add("Parent", {0, 0}, {200, 100});
    GameObject* child = s.add("Child", {0, 0}, {50, 50}, parent);
    auto* group = parent->addComponent<engine::HorizontalLayoutGroup>();
    // One child, controlled and expanded, takes the parent's full width of 200. That differs from
    // its own 50, so the logged width tells whether the group has run.
    group->childControlWidth = group->childForceExpandWidth = true;
    std::vector<std::string> log;
    Element childElement("child", child, log), parentElement("parent", parent, log), graphic("graphic", child, log);
    // The layout group has placed the child by the postlayout phase, not before.
    childElement.onRebuild = [&](CanvasUpdate phase) {
        if (phase == CanvasUpdate::Layout || phase == CanvasUpdate::PostLayout)
            log.push_back("width " + std::to_string(static_cast<int>(Screen::rect(child)->rect().width)));
    };
    Screen::rect(child)->setSizeDelta({50, 50});
    // A driver reapplying its properties may queue a layout rebuild of this frame.
    updates.onReapplyDrivenProperties.addListener([&](engine::RectTransform* rt) {
        log.push_back("reapply " + rt->gameObject()->name());
        // Registered while the frame is already under way, yet expected in all of this frame's
        // layout phases.
        EXPECT_TRUE(updates.registerForLayoutRebuild(parentElement));
        EXPECT_FALSE(updates.registerForLayoutRebuild(parentElement));  // queued once
    });

    EXPECT_TRUE(updates.registerForGraphicRebuild(graphic));
    EXPECT_TRUE(updates.registerForLayoutRebuild(childElement));
    // Accepted although the graphic element sits on the same object. The callback form allows one
    // entry per transform: the next call brings a new lambda and is still refused.
    EXPECT_TRUE(updates.registerForGraphicRebuild(*child->transform(), [](int) {}));
    EXPECT_FALSE(updates.registerForGraphicRebuild(*child->transform(), [](int) {}));  // queued once
    updates.reapplyDrivenProperties(*Screen::rect(child));
    // Asked for twice, but "reapply Child" is expected once.
    updates.reapplyDrivenProperties(*Screen::rect(child));
    s.frame();
    // The child was queued before the parent and still comes after it in each layout phase. The
    // graphic element was queued first of all and runs last, since layout finishes for everyone
    // before rendering starts.
    EXPECT_THAT(log, ElementsAre("reapply Child", "parent:pre", "child:pre", "parent:layout", "child:layout",
                                 "width 50", "parent:post", "child:post", "width 200", "parent:layout done",
                                 "child:layout done", "graphic:render", "graphic:late", "graphic:graphic done"));

    // Each queuing is one rebuild.
    log.clear();
    // The listener is still connected, but with no new reapply request it must not fire.
    s.frame();
    EXPECT_TRUE(log.empty());
}

TEST(CanvasUpdates, QueuesRefuseTheirOwnPassAndSkipWhatIsGone) {
    Screen s;
    auto& updates = s.ui.canvasUpdates();
    GameObject* a = s.add("A", {0, 0}, {10, 10});
    GameObject* b = s.add("B", {0, 0}, {10, 10});
    std::vector<std::string> log;
    Element first("first", a, log), second("second", b, log), late("late", a, log);
    // Both start at the opposite of what is expected, so the test also fails if the callback never
    // runs.
    bool queuedAgain = true, queuedGraphic = false;
    first.onRebuild = [&](CanvasUpdate phase) {
        // Acts in the first of the three layout phases only, while second is still waiting for its
        // turn.
        if (phase != CanvasUpdate::Prelayout) return;
        queuedAgain = updates.registerForLayoutRebuild(late);  // its phases are running
        queuedGraphic = updates.registerForGraphicRebuild(late);
        // Removed during the running pass, so no line of second may appear in the log.
        updates.unregister(second);
        EXPECT_TRUE(updates.isRebuildingLayout());
    };
    updates.registerForLayoutRebuild(first);
    updates.registerForLayoutRebuild(second);
    s.frame();
    EXPECT_FALSE(queuedAgain);
    EXPECT_TRUE(queuedGraphic);
    // The refused layout request leaves no trace, while the graphic one made in the same callback
    // runs within this frame.
    EXPECT_THAT(log, ElementsAre("first:pre", "first:layout", "first:post", "first:layout done", "late:render",
                                 "late:late", "late:graphic done"));
    EXPECT_FALSE(updates.isRebuildingLayout());

    // A script's element goes with its transform; a rebuild that throws does not stop the others.
    log.clear();
    GameObject* gone = s.add("Gone", {0, 0}, {10, 10});
    updates.registerForLayoutRebuild(*gone->transform(),
                                     [&](int phase) { log.push_back("gone " + std::to_string(phase)); });
    EXPECT_FALSE(updates.registerForLayoutRebuild(*gone->transform(), [](int) {}));
    updates.registerForGraphicRebuild(*a->transform(), [](int) { throw std::runtime_error("broken"); });
    updates.registerForGraphicRebuild(*b->transform(), [&](int phase) { log.push_back("b " + std::to_string(phase)); });
    // Destroyed between queuing and the frame, so its callback must be dropped without a call.
    s.engine.scene().destroyImmediate(gone);
    // Must exist before the frame that logs the failure.
    engine::LogCapture capture;
    s.frame();
    // A throws in the render phase, yet B gets both graphic phases.
    EXPECT_THAT(log, ElementsAre("b 3", "b 4"));
    EXPECT_TRUE(capture.containsSubstring("UI rebuild (prerender) of 'A' failed: broken"));
}

TEST(CanvasUpdates, WhatTheLaterPhasesChangeIsDrawnInTheSameFrame) {
    Screen s;
    GameObject* box = s.add("Box", {0, 0}, {10, 10});
    auto* image = box->addComponent<engine::Image>();
    s.frame();
    s.ui.canvasUpdates().registerForGraphicRebuild(*box->transform(), [&](int phase) {
        // The size changes after layout has finished for this frame, and the mesh must still
        // follow.
        if (phase == static_cast<int>(CanvasUpdate::PreRender)) Screen::rect(box)->setSizeDelta({40, 20});
    });
    s.frame();
    ASSERT_EQ(image->mesh().vertices().size(), 4u);
    // Vertices 0 and 2 lie on opposite sides of the quad, so their distance in x is the image's
    // width: 40 if the change was taken up, 10 if the old mesh stayed.
    EXPECT_FLOAT_EQ(image->mesh().vertices()[2].position.x - image->mesh().vertices()[0].position.x, 40);
}
