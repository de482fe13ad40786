// Press feedback of buttons: the shrink and its return, the flash while pressed, both on unscaled
// time; drags of flashing buttons handed to their scroll view (not under a parent "buttons");
// nothing forwarded to scripts; the members scripts see.
#include "UiScriptFixture.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "ui/ClickEffect.h"

#include <gtest/gtest.h>

namespace quillmoor {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

class ClickEffectTest : public testing::UiScriptFixture {
protected:
    ClickEffectTest() {
        button_ = box("Btn");
        effect_ = button_->addComponent<ClickEffect>();
        mainScript("");
        start();
        lua().globals().set("effect", effect_);
        frames();  // lays the screen out
    }
    float scale() const { return button_->transform()->localScale().x; }
    Color colour() const { return button_->getComponent<engine::Image>()->color(); }

    engine::tween::TweenManager tweens_{*engine_};
    GameObject* button_ = nullptr;
    ClickEffect* effect_ = nullptr;
};

// Pressed and released quickly, a Scale button shrinks toward scaleTo and comes back to 1 from
// where the shrink had reached, also while the game's time stands still.
TEST_F(ClickEffectTest, AScaleButtonShrinksWhilePressedAndGrowsBackOnUnscaledTime) {
    engine_->time().setTimeScale(0);
    effect_->SetType(static_cast<int32_t>(ClickEffect::Type::Scale));
    press({400, 300});
    frames(2);
    const float reached = scale();
    EXPECT_LT(reached, 1);
    EXPECT_GT(reached, 0.9f);
    release({400, 300});
    EXPECT_LT(scale(), 1);
    EXPECT_GT(scale(), reached);
    frames(10);
    EXPECT_FLOAT_EQ(scale(), 1);
    // Held long enough, it settles at scaleTo.
    press({400, 300});
    frames(20);
    EXPECT_FLOAT_EQ(scale(), 0.9f);
    release({400, 300});
    // Every press replaces the last feedback tween: none is left behind.
    for (int i = 0; i < 10; ++i) click({400, 300});
    EXPECT_LE(tweens_.activeCount(), 1);
}

// Held down, a Flash button pulses between its colours, there and back in flashTime; released,
// it shows flashStartColor and its tween is gone.
TEST_F(ClickEffectTest, AFlashButtonPulsesUntilReleased) {
    effect_->SetType(static_cast<int32_t>(ClickEffect::Type::Flash));
    effect_->flashTime = 0.4f;
    effect_->flashStartColor = {1, 0, 0, 1};
    effect_->flashEndColor = {0, 0, 1, 1};
    engine_->time().setTimeScale(0);
    press({400, 300});
    EXPECT_LT(colour().r, 1);
    float lowest = 1;
    bool cameBack = false;
    for (int i = 0; i < 45; ++i) {  // a second: two and a half pulses
        frames();
        lowest = std::min(lowest, colour().r);
        cameBack = cameBack || (lowest < 0.05f && colour().r > 0.95f);
    }
    EXPECT_LT(lowest, 0.05f);
    EXPECT_TRUE(cameBack);
    release({400, 300});
    EXPECT_EQ(colour(), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(effect_->tweener.isActive());
    frames(5);
    EXPECT_EQ(colour(), (Color{1, 0, 0, 1}));
}

class ClickEffectDrag : public ClickEffectTest {
protected:
    ClickEffectDrag() {
        GameObject* viewObject = box("View", {0, 0}, {300, 300});
        view_ = viewObject->addComponent<engine::ScrollRect>();
        GameObject* content = box("Content", {0, 0}, {300, 900});
        content->transform()->setParent(viewObject->transform(), false);
        view_->content = engine::rectTransformOf(content);
        view_->horizontal = false;
        view_->inertia = false;
        // The button in front of the view.
        button_->transform()->setParent(viewObject->transform()->parent(), false);
        button_->transform()->setSiblingIndex(button_->transform()->parent()->childCount() - 1);
        group_ = button_->addComponent<engine::CanvasGroup>();
        effect_->SetType(static_cast<int32_t>(ClickEffect::Type::Flash));
        effect_->flashBackgroundView = view_;
        effect_->canvasGroup = group_;
        frames();
    }
    float contentY() const { return engine::rectTransformOf(view_->content.get()->gameObject())->anchoredPosition().y; }
    // Down on the button, up by 100 pixels, not yet released.
    void dragUp() {
        press({400, 300});
        for (int i = 1; i <= 5; ++i) {
            ui().input().pointerMoved({400, 300.0f - 20 * i});
            frames();
        }
    }

    engine::ScrollRect* view_ = nullptr;
    engine::CanvasGroup* group_ = nullptr;
};

TEST_F(ClickEffectDrag, ADragOnAFlashButtonScrollsItsViewAndEndsTheFlash) {
    const float before = contentY();
    dragUp();
    EXPECT_NE(contentY(), before);
    EXPECT_FALSE(group_->blocksRaycasts);
    EXPECT_FALSE(effect_->tweener.isActive());
    EXPECT_EQ(colour(), effect_->flashStartColor);
    release({400, 200});
    EXPECT_TRUE(group_->blocksRaycasts);
    EXPECT_FALSE(view_->isDragging());
}

TEST_F(ClickEffectDrag, NoDragReachesTheViewUnderAParentNamedButtonsOrForOtherTypes) {
    GameObject* buttons = box("buttons", {0, 0}, {10, 10});
    button_->transform()->setParent(buttons->transform(), false);
    const float before = contentY();
    dragUp();
    release({400, 200});
    EXPECT_EQ(contentY(), before);
    button_->transform()->setParent(buttons->transform()->parent(), false);
    button_->transform()->setSiblingIndex(button_->transform()->parent()->childCount() - 1);
    effect_->SetType(static_cast<int32_t>(ClickEffect::Type::Scale));
    dragUp();
    release({400, 200});
    EXPECT_EQ(contentY(), before);
}

TEST_F(ClickEffectTest, ScriptsSeeItsSettingsAndNoEventReachesThem) {
    lua().doString(R"(
        seen = 0
        effect.luaTab = { onPointerDown = function() seen = seen + 1 end, onPointerUp = function() seen = seen + 1 end }
        effect:SetType(ClickEffect.Type.Flash)
        effect.scaleTo = 0.5
        effect.flashEndColor = Color.New(0, 1, 0, 1)
    )");
    EXPECT_EQ(effect_->type, ClickEffect::Type::Flash);
    EXPECT_FLOAT_EQ(effect_->scaleTo, 0.5f);
    EXPECT_EQ(effect_->flashEndColor, (Color{0, 1, 0, 1}));
    EXPECT_EQ(testsupport::eval<int>(lua(), "ClickEffect.Type.Scale"), 1);
    EXPECT_FLOAT_EQ(testsupport::eval<float>(lua(), "effect.flashTime"), 1);
    EXPECT_FLOAT_EQ(testsupport::eval<float>(lua(), "effect.flashStartColor.g"), 1);
    click({400, 300});
    EXPECT_EQ(testsupport::eval<int>(lua(), "seen"), 0);
    EXPECT_EQ(testsupport::errorOf(lua(), "effect:SetType(3)"), "ClickEffect.SetType: unknown ClickEffect.Type 3");
}

}  // namespace
}  // namespace quillmoor
