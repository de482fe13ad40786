// The program's screen: a window's pointer reaches the UI in the frame it happened; headless,
// the screenshot is the one frame drawn, and nothing is drawn without one.
#include "engine/render/Texture2D.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "host/ScreenDisplay.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs whole engine frames against a ScreenDisplay and checks what comes out: mapped libraries, a
// PNG read back from disk, or a click count. Each test builds the engine, then the display on it,
// then a canvas with an image, and calls runFrame before it looks at a result. The screenshot
// tests change the image's colour between two frames, so the colour in the file tells which frame
// was stored. The click test pushes SDL events into the queue, and ClickCounter counts those that
// come through the UI as clicks.
struct ClickCounter : engine::Component, engine::PointerClickHandler {
    QM_COMPONENT(ClickCounter)
public:
    int clicks = 0;
    void onPointerClick(engine::PointerEventData&) override { ++clicks; }
};

// A failed ASSERT here returns from this helper only, so the calling test runs on. SDL_PushEvent
// returns 1 when the event was queued; 0, for an event that was filtered out, fails as well.
void pushButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// With a zero size delta the box is exactly the part of the canvas between its anchors, whatever
// the screen size: {0, 0.5} to {1, 1} is the top half.
engine::Image* addImage(engine::Engine& engine, engine::Vector2 anchorMin, engine::Vector2 anchorMax) {
    auto* canvas = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Canvas");
    canvas->addComponent<engine::Canvas>();
    auto* box = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Box");
    box->transform()->setParent(canvas->transform(), false);
    auto* rt = engine::rectTransformOf(box);
    rt->setAnchorMin(anchorMin);
    rt->setAnchorMax(anchorMax);
    rt->setSizeDelta({0, 0});
    return box->addComponent<engine::Image>();
}

// Looks for the name anywhere in the process's memory map, so "libGL" also finds longer names that
// begin with it, such as libGLX.
bool mapsLibrary(const std::string& name) {
    return testsupport::readFile("/proc/self/maps").find(name) != std::string::npos;
}

// First in the file: the libraries of a screenshot test stay mapped for the rest of the process.
TEST(ScreenDisplay, AHeadlessRunWithoutAScreenshotLoadsNoGraphicsLibrary) {
    // Declared before the display, so that it is destroyed after the display that was built on it.
    engine::Engine engine;
    quillmoor::ScreenDisplay display(engine, true, "");
    ASSERT_TRUE(display.ready());
    addImage(engine, {0, 0}, {1, 1});
    engine.runFrame(0.02f);
    engine.runFrame(0.02f);
    // With an empty path there is nothing to write, and that counts as success.
    EXPECT_TRUE(display.writeScreenshot());
    EXPECT_FALSE(mapsLibrary("libEGL"));
    EXPECT_FALSE(mapsLibrary("libGL"));
}

TEST(ScreenDisplay, AHeadlessScreenshotIsTheLastFrameAtTheScreenSize) {
    testsupport::TempDir dir;
    const std::string shot = (dir / "shot.png").string();
    engine::Engine engine;
    // A portrait screen; the image covers its top half, as the canvas follows the screen.
    quillmoor::ScreenDisplay display(engine, true, shot, 90, 160);
    ASSERT_TRUE(display.ready());
    // The counterpart of the first test: it shows that the search by name does find the library
    // once it is loaded.
    EXPECT_TRUE(mapsLibrary("libEGL"));
    engine::Image* image = addImage(engine, {0, 0.5f}, {1, 1});
    image->setColor({1, 0, 0, 1});
    engine.runFrame(0.02f);
    image->setColor({0, 1, 0, 1});
    engine.runFrame(0.02f);
    ASSERT_TRUE(display.writeScreenshot());
    auto png = engine::Texture2D::loadFromFile(shot);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 90);
    EXPECT_EQ(png->height(), 160);
    // Rows count from the bottom: of 160 rows the image covers 80 to 159. Row 82 is just inside it
    // and row 77 just below, where the black background shows. Red here would mean the first frame
    // was stored.
    EXPECT_EQ(png->pixel(45, 150), (engine::Color32{0, 255, 0, 255}));
    EXPECT_EQ(png->pixel(2, 82), (engine::Color32{0, 255, 0, 255}));
    EXPECT_EQ(png->pixel(45, 77), (engine::Color32{0, 0, 0, 255}));
}

TEST(ScreenDisplay, AClickInTheWindowIsHandledInTheSameFrame) {
    // SDL's off-screen video driver: a window with a GL context and no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Engine engine;
    quillmoor::ScreenDisplay display(engine, false, "");
    ASSERT_TRUE(display.ready());
    // A display can be ready without a window, so a machine that lacks the driver skips the test
    // instead of failing it.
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
    // Press and release are both queued before the one runFrame below, so that single frame must
    // take in both to count a click.
    pushButton(SDL_MOUSEBUTTONDOWN, cx, cy);
    pushButton(SDL_MOUSEBUTTONUP, cx, cy);
    engine.runFrame(0.02f);
    EXPECT_EQ(counter->clicks, 1);
}

}  // namespace

namespace {

TEST(ScreenDisplay, AWindowsScreenshotIsItsLastFrameAtItsSize) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    testsupport::TempDir dir;
    const std::string shot = (dir / "window.png").string();
    engine::Engine engine;
    quillmoor::ScreenDisplay display(engine, false, shot, 64, 48);
    ASSERT_TRUE(display.ready());
    if (!display.hasWindow()) GTEST_SKIP() << "no SDL video driver";
    // Of 64 columns the image covers 32 to 63, so column 50 is blue and column 10 stays black.
    engine::Image* image = addImage(engine, {0.5f, 0}, {1, 1});  // the right half
    image->setColor({1, 0, 0, 1});
    engine.runFrame(0.02f);
    image->setColor({0, 0, 1, 1});
    engine.runFrame(0.02f);
    ASSERT_TRUE(display.writeScreenshot());
    auto png = engine::Texture2D::loadFromFile(shot);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 64);
    EXPECT_EQ(png->height(), 48);
    EXPECT_EQ(png->pixel(50, 24), (engine::Color32{0, 0, 255, 255}));
    EXPECT_EQ(png->pixel(10, 24), (engine::Color32{0, 0, 0, 255}));
}

}  // namespace
