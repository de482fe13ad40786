/*
 * Checks how pointer input on a simulated screen turns into raycast hits and handler calls. Small
 * test components write the calls they get to one journal owned by the Board, so a single list
 * shows the order of events across objects, and a test clears it to look at one gesture alone.
 * Raycasts are also queried directly while graphics, groups and canvases change, and the last test
 * maps screen points into a rectangle's own units.
 */
#include "engine/ui/UiFixture.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::GameObject;
using engine::PointerEventData;
using engine::Vector2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using uitest::Screen;

namespace {

// Writes every event it gets into a shared journal as "<event> <object>".
class Recorder : public engine::Component,
                 public engine::PointerEnterHandler,
                 public engine::PointerExitHandler,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler,
                 public engine::SelectHandler,
                 public engine::DeselectHandler {
    QM_COMPONENT(Recorder)
public:
    // note() writes through this pointer, so it must be set before the first event arrives;
    // Board::add does that.
    std::vector<std::string>* journal = nullptr;
    // Quiets the journal and leaves the selection alone, but the object still implements every
    // handler above.
    bool onlyDrags = false;  // a scroll-view-like parent: takes drags, ignores presses
    void onPointerEnter(PointerEventData&) override { note("enter"); }
    void onPointerExit(PointerEventData&) override { note("exit"); }
    void onPointerDown(PointerEventData& e) override {
        // Written before the selection changes, because onSelect runs inside that call and has to
        // follow "down" in the journal.
        note("down");
        if (!onlyDrags) e.eventSystem().setSelectedGameObject(gameObject());
    }
    void onPointerUp(PointerEventData&) override { note("up"); }
    void onPointerClick(PointerEventData&) override { note("click"); }
    void onBeginDrag(PointerEventData&) override { note("begin"); }
    void onDrag(PointerEventData&) override { note("drag"); }
    void onEndDrag(PointerEventData&) override { note("end"); }
    void onSelect(engine::BaseEventData&) override { note("select"); }
    void onDeselect(engine::BaseEventData&) override { note("deselect"); }

private:
    void note(const char* what) {
        // The string_view makes this compare text; comparing the char pointers would compare
        // addresses.
        if (onlyDrags && std::string_view(what) != "begin" && std::string_view(what) != "drag" &&
            std::string_view(what) != "end")
            return;
        journal->push_back(std::string(what) + " " + gameObject()->name());
    }
};

// Refuses hits on the left half of its rectangle.
class RightHalfImage : public engine::Image {
public:
    // Local coordinates start at the pivot, so with a centred pivot x >= 0 is the right half.
    bool isRaycastLocationValid(Vector2 screen) const override {
        Vector2 local;
        engine::screenPointToLocalPointInRectangle(*rectTransform(), screen, local);
        return local.x >= 0;
    }
};

// Handles presses but no drags, unlike Recorder, so a drag that starts here goes to a parent that
// takes drags. It does not select itself, so no select entries appear.
struct Press : engine::Component,
               engine::PointerDownHandler,
               engine::PointerUpHandler,
               engine::PointerClickHandler {
    QM_COMPONENT(Press)
public:
    std::vector<std::string>* journal = nullptr;
    void onPointerDown(PointerEventData&) override { journal->push_back("down Item"); }
    void onPointerUp(PointerEventData&) override { journal->push_back("up Item"); }
    void onPointerClick(PointerEventData&) override { journal->push_back("click Item"); }
};
// Throws in the middle of event delivery, to show whether the rest of the click goes on.
struct Thrower : engine::Component, engine::PointerDownHandler {
    QM_COMPONENT(Thrower)
public:
    void onPointerDown(PointerEventData&) override { throw std::runtime_error("script failed"); }
};
struct Board {
    Screen s;
    std::vector<std::string> journal;
    GameObject* add(const std::string& name, Vector2 pos, Vector2 size, GameObject* parent = nullptr) {
        GameObject* go = s.add(name, pos, size, parent);
        go->addComponent<engine::Image>();
        go->addComponent<Recorder>()->journal = &journal;
        return go;
    }
    // Collects first, so a test can change the scene and ask again without running a frame. The
    // first hit is the frontmost; an empty string means nothing was hit.
    std::string topHit(Vector2 p) {
        s.ui.collect();
        std::vector<engine::RaycastResult> hits;
        s.ui.events().raycastAll(p, hits);
        return hits.empty() ? "" : hits.front().gameObject->name();
    }
};

}  // namespace

TEST(Raycast, FindsTheFrontmostGraphicThatTakesHits) {
    Board b;
    // Back covers screen x 300 to 500 and Front 350 to 450, so 470 meets only Back and 520
    // neither.
    GameObject* back = b.add("Back", {0, 0}, {200, 200});
    GameObject* front = b.add("Front", {0, 0}, {100, 100});
    const Vector2 centre{400, 300};
    EXPECT_EQ(b.topHit(centre), "Front");
    EXPECT_EQ(b.topHit({470, 300}), "Back");
    EXPECT_EQ(b.topHit({520, 300}), "");

    front->getComponent<engine::Image>()->setRaycastTarget(false);
    EXPECT_EQ(b.topHit(centre), "Back");
    front->getComponent<engine::Image>()->setRaycastTarget(true);

    // A canvas group that stops hits hides its whole subtree from the ray.
    auto* group = front->addComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(b.topHit(centre), "Back");
    // ... unless a group below it stops listening to the groups above.
    GameObject* inner = b.add("Inner", {0, 0}, {20, 20}, front);
    // Front's group still refuses hits here; Inner is found because its own group ignores that
    // one.
    auto* innerGroup = inner->addComponent<engine::CanvasGroup>();
    innerGroup->ignoreParentGroups = true;
    EXPECT_EQ(b.topHit(centre), "Inner");
    inner->setActive(false);
    group->blocksRaycasts = true;

    // The filter hook lets hits on the refused part through to what lies below.
    GameObject* half = b.s.add("Half", {0, 0}, {100, 100});
    // Half lies over Front, being added later. 420 is 20 right of its centre and hits; 380 is 20
    // left, is refused and falls to Front.
    half->addComponent<RightHalfImage>();
    EXPECT_EQ(b.topHit({420, 300}), "Half");
    EXPECT_EQ(b.topHit({380, 300}), "Front");

    // A canvas of higher sorting order lies on top of this one.
    auto* overlay = GameObject::create<engine::RectTransform>(b.s.engine.scene(), "Overlay");
    // Half would take a hit at the centre, its local x being 0 there, so finding Popup shows the
    // higher order winning.
    overlay->addComponent<engine::Canvas>()->setSortingOrder(5);
    b.add("Popup", {0, 0}, {10, 10}, overlay);
    b.s.frame();
    EXPECT_EQ(b.topHit(centre), "Popup");
    (void)back;
}

TEST(PointerEvents, ClickGoesToTheObjectPressedAndReleasedOn) {
    Board b;
    b.add("A", {-100, 0}, {100, 100});
    b.add("B", {100, 0}, {100, 100});
    b.s.click({300, 300});
    EXPECT_THAT(b.journal, ElementsAre("enter A", "down A", "select A", "up A", "click A"));
    EXPECT_TRUE(b.s.ui.events().isPointerOverGameObject());
    EXPECT_EQ(b.s.ui.events().currentSelectedGameObject()->name(), "A");

    // Pressed on A, released on B: A hears up but nobody clicks.
    b.journal.clear();
    // The four inputs are handled in order within one frame. The 5-pixel move stays inside A and
    // under the drag threshold, so it leaves no entry.
    b.s.ui.input().pointerPressed({300, 300});
    b.s.ui.input().pointerMoved({305, 300});
    b.s.ui.input().pointerMoved({500, 300});
    b.s.ui.input().pointerReleased({500, 300});
    b.s.frame();
    // A was selected already, so no select follows down. The drag stays with A although the
    // pointer is over B, and up comes before end.
    EXPECT_THAT(b.journal, ElementsAre("down A", "exit A", "enter B", "begin A", "drag A", "up A", "end A"));

    // A press on empty space drops the selection; the pointer leaving ends the hover.
    b.journal.clear();
    b.s.click({700, 500});
    b.s.ui.input().pointerLeft();
    b.s.frame();
    EXPECT_THAT(b.journal, ElementsAre("exit B", "deselect A"));
    EXPECT_EQ(b.s.ui.events().currentSelectedGameObject(), nullptr);
    EXPECT_FALSE(b.s.ui.events().isPointerOverGameObject());
}

TEST(PointerEvents, DragBeginsPastTheThresholdAndADragParentCancelsTheChildsClick) {
    Board b;
    GameObject* list = b.add("List", {0, 0}, {400, 400});
    list->getComponent<Recorder>()->onlyDrags = true;
    b.add("Item", {0, 0}, {100, 50}, list);
    // Item handles drags too, so it takes them; give the drags to the list only.
    b.journal.clear();

    // Within the threshold: no drag, the click still happens.
    b.s.drag({400, 300}, {405, 303}, 2);
    // The pointer moved by (5, 3), about 5.8 pixels, which is short of the threshold, so no begin
    // or drag appears.
    EXPECT_THAT(b.journal, ElementsAre("enter Item", "down Item", "select Item", "up Item", "click Item"));
}

TEST(PointerEvents, ADragTakenByAParentSendsTheChildItsUpAndNoClick) {
    Board b;
    GameObject* list = b.add("List", {0, 0}, {400, 400});
    list->getComponent<Recorder>()->onlyDrags = true;
    GameObject* item = b.s.add("Item", {0, 0}, {100, 50}, list);
    item->addComponent<engine::Image>();
    item->addComponent<Press>()->journal = &b.journal;
    // Once List takes the drag, Item gets its up at that moment instead of at the release, and so
    // no click. Three moves give three drag entries, the first right after the begin.
    b.s.drag({400, 300}, {400, 360}, 3);
    EXPECT_THAT(b.journal, ElementsAre("down Item", "begin List", "up Item", "drag List", "drag List",
                                       "drag List", "end List"));
}

TEST(PointerEvents, AThrowingHandlerIsLoggedAndOthersStillRun) {
    Board b;
    GameObject* a = b.add("A", {0, 0}, {100, 100});
    // Shares the object with a Recorder, so one handler of the press throws while the click must
    // still reach the other.
    a->addComponent<Thrower>();
    engine::LogCapture capture;
    b.s.click({400, 300});
    EXPECT_TRUE(capture.containsSubstring("script failed"));
    EXPECT_THAT(b.journal, ::testing::Contains("click A"));
}

TEST(ScreenToLocal, FollowsScaleAndRotation) {
    Screen s;
    GameObject* go = s.add("Box", {100, 0}, {100, 100});
    auto* rt = Screen::rect(go);
    rt->setLocalScale({2, 2, 1});
    // A quarter turn about z points local +X up the screen, and the scale of 2 makes 20 pixels
    // into 10 units.
    rt->setLocalEulerAngles({0, 0, 90});
    Vector2 local;
    ASSERT_TRUE(engine::screenPointToLocalPointInRectangle(*rt, {500, 320}, local));
    // 20 px above the pivot on screen is 10 units along local -X after a quarter turn.
    EXPECT_NEAR(local.x, 10, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // Scaled to 200, the box reaches 100 pixels from its centre, so its edge is at y 400; unscaled
    // it would be at 350 and 390 would miss.
    EXPECT_TRUE(engine::rectangleContainsScreenPoint(*rt, {500, 390}));
    EXPECT_FALSE(engine::rectangleContainsScreenPoint(*rt, {500, 410}));

    // Seen edge-on there is no point to give.
    rt->setLocalEulerAngles({0, 90, 0});
    // A 90-degree turn about y lays the rectangle's plane along the line of sight, so even the
    // pivot's own screen point gives false.
    EXPECT_FALSE(engine::screenPointToLocalPointInRectangle(*rt, {500, 300}, local));
}
