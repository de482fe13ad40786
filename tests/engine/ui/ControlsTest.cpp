/*
 * Drives UI controls on a simulated screen and checks both the values they hold and the listeners
 * they call. A test builds its controls under one Screen, then calls setters directly or sends
 * pointer, key and wheel input that a frame delivers. Listeners append to vectors, so the order
 * and number of notifications are checked too. Controls are placed from the screen's centre, (400,
 * 300), with y upwards, and the pointer coordinates follow from that.
 */
#include "engine/ui/UiFixture.h"

#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::GameObject;
using engine::Vector2;
using ::testing::ElementsAre;
using uitest::Screen;

namespace {

// Adds an Image beside the control, since the pointer finds an object through a graphic; without
// one a click would have nothing on the object to hit.
template <class C>
C* control(Screen& s, const std::string& name, Vector2 pos, Vector2 size, GameObject* parent = nullptr) {
    GameObject* go = s.add(name, pos, size, parent);
    go->addComponent<engine::Image>();
    return go->addComponent<C>();
}

}  // namespace

TEST(Button, ClickCallsItsListenersUnlessSwitchedOff) {
    Screen s;
    auto* button = control<engine::Button>(s, "Button", {0, 0}, {100, 40});
    std::vector<std::string> calls;
    button->onClick.addListener([&] { calls.push_back("first"); });
    int second = button->onClick.addListener([&] { calls.push_back("second"); });
    s.click({400, 300});
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    EXPECT_EQ(button->currentState(), engine::Selectable::State::Selected);

    button->onClick.removeListener(second);
    // A non-interactable group on the same object disables the button from outside: no listener
    // runs and the state reads Disabled.
    auto* group = button->gameObject()->addComponent<engine::CanvasGroup>();
    group->interactable = false;
    s.click({400, 300});
    EXPECT_THAT(calls, ElementsAre("first", "second"));
    EXPECT_EQ(button->currentState(), engine::Selectable::State::Disabled);
    group->interactable = true;
    s.click({400, 300});
    EXPECT_THAT(calls, ElementsAre("first", "second", "first"));

    // A listener may destroy its own button in the middle of the click.
    GameObject* go = button->gameObject();
    // Runs after the listener added first, so this click still records one entry before the button
    // goes; the next click finds nothing there and adds none.
    button->onClick.addListener([&] { s.engine.scene().destroyImmediate(go); });
    s.click({400, 300});
    s.click({400, 300});
    EXPECT_THAT(calls, ElementsAre("first", "second", "first", "first"));
    EXPECT_FALSE(s.ui.events().isPointerOverGameObject());
}

TEST(Toggle, GroupKeepsOneOnAndReportsChanges) {
    Screen s;
    auto* group = s.canvasObject->addComponent<engine::ToggleGroup>();
    auto* a = control<engine::Toggle>(s, "A", {-100, 0}, {50, 50});
    auto* b = control<engine::Toggle>(s, "B", {100, 0}, {50, 50});
    // Switched off silently before joining, so the group starts with a alone on.
    b->setIsOnWithoutNotify(false);
    a->setGroup(group);
    b->setGroup(group);
    std::vector<std::string> events;
    a->onValueChanged.addListener(
        [&](bool on) { events.push_back(std::string("a ") + (on ? "on" : "off")); });
    b->onValueChanged.addListener(
        [&](bool on) { events.push_back(std::string("b ") + (on ? "on" : "off")); });

    s.click({500, 300});  // b
    // The toggle losing its place reports before the one taking it.
    EXPECT_THAT(events, ElementsAre("a off", "b on"));
    s.click({500, 300});  // b again: the last one on stays on
    EXPECT_TRUE(b->isOn());
    group->allowSwitchOff = true;
    s.click({500, 300});
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->anyTogglesOn());
}

TEST(Slider, ValueIsClampedRoundedAndFollowsThePointer) {
    Screen s;
    auto* slider = control<engine::Slider>(s, "Slider", {0, 0}, {200, 20});
    GameObject* area = s.add("Fill Area", {0, 0}, {200, 20}, slider->gameObject());
    GameObject* fill = s.add("Fill", {0, 0}, {0, 0}, area);
    // The slider sizes the fill through its anchors: anchorMax.x becomes the value's fraction of
    // the range.
    slider->fillRect = engine::rectTransformOf(fill);
    slider->setMinValue(10);
    slider->setMaxValue(20);
    std::vector<float> values;
    slider->onValueChanged.addListener([&](float v) { values.push_back(v); });

    // In the range 10 to 20, 25 is cut to 20 and -3 raised to 10, while 12.5 passes unrounded.
    // Each input changes the value, so each adds one entry.
    struct Case {
        float in, out;
    } cases[] = {{15, 15}, {25, 20}, {-3, 10}, {12.5f, 12.5f}};
    for (const Case& c : cases) {
        slider->setValue(c.in);
        EXPECT_FLOAT_EQ(slider->value(), c.out);
    }
    // Applies to the value already held and notifies, which makes the fifth entry.
    slider->setWholeNumbers(true);
    EXPECT_FLOAT_EQ(slider->value(), 13);  // 12.5 rounds to even
    EXPECT_THAT(values, ElementsAre(15, 20, 10, 12.5f, 13));
    slider->setValue(13);
    EXPECT_EQ(values.size(), 5u);  // no change, no call

    // The track spans screen x 300..500: pressing at 350 is a quarter, dragging to 480 is 0.9.
    values.clear();
    slider->setWholeNumbers(false);
    // The press alone sets the value: (350 - 300) / 200 = 0.25, and 10 + 0.25 * 10 = 12.5. The end
    // of the drag gives 10 + 0.9 * 10 = 19.
    s.drag({350, 300}, {480, 300}, 1);
    EXPECT_FLOAT_EQ(values.front(), 12.5f);
    EXPECT_FLOAT_EQ(slider->value(), 19);
    EXPECT_FLOAT_EQ(engine::rectTransformOf(fill)->anchorMax().x, 0.9f);
}

TEST(InputField, TypingFollowsTheContentTypeAndLimitAndEndsOnReturn) {
    Screen s;
    auto* field = control<engine::InputField>(s, "Field", {0, 0}, {200, 30});
    GameObject* label = s.add("Text", {0, 0}, {200, 30}, field->gameObject());
    field->textComponent = label->addComponent<engine::Text>();
    std::vector<std::string> changes, ends;
    field->onValueChanged.addListener([&](std::string t) { changes.push_back(t); });
    field->onEndEdit.addListener([&](std::string t) { ends.push_back(t); });
    // Counts characters, not bytes: añbc fits although ñ takes two bytes in UTF-8.
    field->setCharacterLimit(4);

    s.click({400, 300});
    ASSERT_TRUE(field->isFocused());
    // The literal is split because a hex escape takes in every hex digit that follows, and b, c
    // and d are all hex digits.
    s.ui.input().typed(
        "añ\x01"
        "bcd");  // a control character is dropped, the limit cuts "d"
    s.frame();
    EXPECT_EQ(field->text(), "añbc");
    s.ui.input().keyPressed(engine::InputState::Key::Backspace);
    s.ui.input().keyPressed(engine::InputState::Key::Backspace);
    s.frame();
    EXPECT_EQ(field->text(), "añ");
    s.ui.input().keyPressed(engine::InputState::Key::Return);
    s.frame();
    EXPECT_FALSE(field->isFocused());
    // The typed batch reports once, but each Backspace reports by itself although both fall in one
    // frame. Return changes no text and only ends the edit.
    EXPECT_THAT(changes, ElementsAre("añbc", "añb", "añ"));
    EXPECT_THAT(ends, ElementsAre("añ"));

    s.ui.input().typed("zz");  // not focused: ignored
    s.frame();
    EXPECT_EQ(field->text(), "añ");

    // The integer keeps its leading minus but not the later one, the decimal keeps its first point
    // only, and the alphanumeric type drops the space and the underscore.
    struct Case {
        engine::InputField::ContentType type;
        const char* typed;
        const char* kept;
    } cases[] = {
        {engine::InputField::ContentType::IntegerNumber, "-12-3.4", "-1234"},
        {engine::InputField::ContentType::DecimalNumber, "1.2.3", "1.23"},
        {engine::InputField::ContentType::Alphanumeric, "a b_9", "ab9"},
    };
    // Zero lifts the limit; the earlier 4 would cut -1234, which has five characters.
    field->setCharacterLimit(0);
    for (const Case& c : cases) {
        field->setContentType(c.type);
        field->setText(c.typed);
        EXPECT_EQ(field->text(), c.kept);
    }
    field->setContentType(engine::InputField::ContentType::Password);
    // The label shows one asterisk per character, so ñ counts once.
    field->setText("añb");
    EXPECT_EQ(field->textComponent->text(), "***");
}

namespace {

// A view 200 high over content 600 high, which leaves 400 to scroll. The content's y runs from 0
// at the top to 400 at the bottom, while the normalized position runs from 1 down to 0.
struct ScrollView {
    // Must stay the first member: the initialisers below build on it, and members are initialised
    // in declaration order.
    Screen s;
    engine::ScrollRect* scroll = control<engine::ScrollRect>(s, "Scroll", {0, 0}, {200, 200});
    GameObject* content = s.add("Content", {0, 0}, {200, 600}, scroll->gameObject());
    engine::RectTransform* rt = engine::rectTransformOf(content);
    std::vector<Vector2> positions;
    ScrollView() {
        // Content anchored and pivoted at the view's top: scrolled to the top at y = 0.
        rt->setAnchorMin({0.5f, 1});
        rt->setAnchorMax({0.5f, 1});
        rt->setPivot({0.5f, 1});
        rt->setAnchoredPosition({0, 0});
        scroll->content = rt;
        scroll->horizontal = false;
        // Captures this, so a ScrollView must stay where it was built.
        scroll->onValueChanged.addListener([this](Vector2 p) { positions.push_back(p); });
        s.frame();
    }
};

}  // namespace

TEST(ScrollRect, DragMovesTheContentAndInertiaCarriesItOn) {
    ScrollView v;
    EXPECT_FLOAT_EQ(v.scroll->verticalNormalizedPosition(), 1);
    v.s.drag({400, 300}, {420, 400}, 5);
    // Only the vertical axis moves, from where the drag began (the first move, past the
    // threshold) plus what inertia added in the release frame.
    EXPECT_FLOAT_EQ(v.rt->anchoredPosition().x, 0);
    float y = v.rt->anchoredPosition().y;
    // The first of the five moves goes to starting the drag, which leaves about 80 of the 100
    // pixels; inertia adds a little.
    EXPECT_GT(y, 80);
    EXPECT_LT(y, 100);
    ASSERT_FALSE(v.positions.empty());
    EXPECT_NEAR(v.positions.back().y, 1 - y / 400, 1e-4f);  // of the 400 it can scroll
    EXPECT_GT(v.scroll->velocity().y, 0);
    float released = v.rt->anchoredPosition().y;
    v.s.frame();
    EXPECT_GT(v.rt->anchoredPosition().y, released);
    v.scroll->stopMovement();
    float stopped = v.rt->anchoredPosition().y;
    v.s.frame();
    EXPECT_FLOAT_EQ(v.rt->anchoredPosition().y, stopped);
}

TEST(ScrollRect, ElasticContentSpringsBackAndClampedContentStops) {
    ScrollView v;
    v.s.drag({400, 300}, {400, 200}, 4);  // pulled down past the top
    float pulled = v.rt->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100);  // the rubber band gives less than the pointer moved
    // The spring works over many frames, so the check waits for 60 and allows half a unit.
    for (int i = 0; i < 60; ++i) v.s.frame();
    EXPECT_NEAR(v.rt->anchoredPosition().y, 0, 0.5f);

    v.scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    v.s.drag({400, 300}, {400, 200}, 4);
    v.s.frame();
    EXPECT_NEAR(v.rt->anchoredPosition().y, 0, 1e-3f);

    // Zero is the bottom: y = 600 - 200 = 400.
    v.scroll->setVerticalNormalizedPosition(0);
    EXPECT_NEAR(v.rt->anchoredPosition().y, 400, 1e-3f);

    // The wheel scrolls towards the top (content down); clamped, it stops at the top.
    v.s.ui.input().pointerMoved({400, 300});
    // A scroll of 5 moves the content 100 units, 20 for each, from 400 to 300. The 100 sent next
    // would ask for 2000 and is held at 0.
    v.s.ui.input().scrolled({0, 5});
    v.s.frame();
    EXPECT_NEAR(v.rt->anchoredPosition().y, 300, 1e-3f);
    v.s.ui.input().scrolled({0, 100});
    v.s.frame();
    EXPECT_NEAR(v.rt->anchoredPosition().y, 0, 1e-3f);
}

TEST(Dropdown, ValueIsClampedShownAndChosenFromTheOpenedList) {
    Screen s;
    auto* dropdown = control<engine::Dropdown>(s, "Dropdown", {0, 200}, {160, 30});
    GameObject* caption = s.add("Label", {0, 0}, {160, 30}, dropdown->gameObject());
    dropdown->captionText = caption->addComponent<engine::Text>();
    GameObject* templ = s.add("Template", {0, -100}, {160, 150}, dropdown->gameObject());
    GameObject* item = s.add("Item", {0, 50}, {160, 30}, templ);
    item->addComponent<engine::Image>();
    item->addComponent<engine::Toggle>();
    GameObject* itemLabel = s.add("Item Label", {0, 0}, {160, 30}, item);
    dropdown->itemText = itemLabel->addComponent<engine::Text>();
    dropdown->templateObject = templ;
    dropdown->addOptions({"Low", "Medium", "High"});
    std::vector<int> values;
    dropdown->onValueChanged.addListener([&](int v) { values.push_back(v); });
    s.frame();
    EXPECT_FALSE(templ->activeSelf());
    EXPECT_EQ(dropdown->captionText->text(), "Low");

    // With three options the highest index is 2, so 7 becomes 2 and the listener is told 2.
    dropdown->setValue(7);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(dropdown->captionText->text(), "High");

    s.click({400, 500});
    ASSERT_TRUE(dropdown->isExpanded());
    auto* list = dropdown->gameObject()->transform()->find("Dropdown List");
    ASSERT_NE(list, nullptr);
    auto* second = list->find("Item 1: Medium/Item Label");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject()->getComponent<engine::Text>()->text(), "Medium");
    // The first copy sits where the template's item is (screen y 300 + 200 - 100 + 50), the
    // next one item height lower.
    s.click({400, 420});
    // The template's item is centred on y 450 and is 30 high, so the second copy spans 405 to 435
    // and the click at 420 picks index 1.
    EXPECT_FALSE(dropdown->isExpanded());
    // 2 came from the clamped setValue and 1 from the clicked item; opening the list reported
    // nothing.
    EXPECT_THAT(values, ElementsAre(2, 1));
    EXPECT_EQ(dropdown->captionText->text(), "Medium");
}
