// The program's screen: a window's pointer reaches the UI in the frame it happened.
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "host/ScreenDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ClickCounter : engine::Component, engine::PointerClickHandler {
    QM_COMPONENT(ClickCounter)
public:
    int clicks = 0;
    void onPointerClick(engine::PointerEventData&) override { ++clicks; }
};

void pushButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(ScreenDisplay, AClickInTheWindowIsHandledInTheSameFrame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Engine engine;
    quillmoor::ScreenDisplay display(engine, false, "");
    if (!display.hasWindow()) GTEST_SKIP() << "no SDL video driver";
    auto* canvas = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Canvas");
    canvas->addComponent<engine::Canvas>();
    auto* button = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Button");
    button->transform()->setParent(canvas->transform(), false);
    engine::rectTransformOf(button)->setSizeDelta({200, 200});
    button->addComponent<engine::Image>();
    auto* counter = button->addComponent<ClickCounter>();
    engine.runFrame(0.02f);  // lays the screen out

    const int cx = quillmoor::ScreenDisplay::kWidth / 2, cy = quillmoor::ScreenDisplay::kHeight / 2;
    pushButton(SDL_MOUSEBUTTONDOWN, cx, cy);
    pushButton(SDL_MOUSEBUTTONUP, cx, cy);
    engine.runFrame(0.02f);
    EXPECT_EQ(counter->clicks, 1);
}

}  // namespace
