/*
 * Pushes hand-made events into SDL's queue and checks what WindowEvents passes to the callbacks of
 * a sink. The fixture starts SDL's events before it builds the WindowEvents, and the tests then
 * push, pump and compare what the callbacks recorded. The result of a pump says whether the window
 * is still open, not whether anything arrived. The last test turns to the clipboard, whose text
 * goes to the system while a WindowEvents exists and stays in the process after it is gone.
 */
#include "engine/base/Log.h"
#include "engine/input/Clipboard.h"
#include "engine/input/WindowEvents.h"
#include "engine/render/SdlLibrary.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using engine::Key;
using engine::WindowEvents;

namespace {

// SDL's event queue without a window: the events subsystem alone.
class WindowEventsTest : public ::testing::Test {
protected:
    // Done here and not in a constructor because the fatal assertions return from the function,
    // which a constructor does not allow. A failure also leaves the test body unrun.
    void SetUp() override {
        std::string error;
        const engine::SdlLibrary* sdl = engine::SdlLibrary::open(error);
        ASSERT_NE(sdl, nullptr) << error;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Reads the member anew on each call, so a test can resize its window by assigning to
        // `size`.
        events = std::make_unique<WindowEvents>(*sdl, [this] { return size; });
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    WindowEvents::ScreenSize size{16, 16};
    std::unique_ptr<WindowEvents> events;
    std::vector<std::string> seen;
};

// The screen is 16 high, so a press at y 4 from the top is reported at 16 - 4 = 12.
TEST_F(WindowEventsTest, ReachTheSinkWithYCountedFromTheBottomUntilTheWindowCloses) {
    WindowEvents::Sink sink;
    sink.pressed = [&](float x, float y) {
        seen.push_back("press " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    };
    sink.typed = [&](const char* t) { seen.push_back(std::string("type ") + t); };
    sink.key = [&](Key k, unsigned) { seen.push_back(k == Key::Backspace ? "backspace" : "other"); };
    sink.resized = [&](int w, int h) { seen.push_back("size " + std::to_string(w) + "x" + std::to_string(h)); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 3;
    e.button.y = 4;
    push(e);
    e.button.button = SDL_BUTTON_RIGHT;  // only the left button presses
    push(e);
    e = {};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "ñ");
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_BACKSPACE;
    push(e);
    // Sent without a modifier, so no key is reported; the same key with Control becomes SelectAll
    // in the shortcuts test.
    e.key.keysym.sym = SDLK_a;  // not one of the engine's keys
    push(e);
    EXPECT_TRUE(events->pump(sink));
    // The pushed event carries no size, its data being zero, so the reported 32x20 can only come
    // from the size function.
    size = {32, 20};
    push(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_TRUE(events->pump(sink));
    EXPECT_EQ(seen, (std::vector<std::string>{"press 3,12", "type ñ", "backspace", "size 32x20"}));
    e = {};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_FALSE(events->pump(sink));
}

TEST_F(WindowEventsTest, ReportFocusAndWaitForEvents) {
    std::vector<bool> focus;
    WindowEvents::Sink sink;
    sink.focusChanged = [&](bool focused) { focus.push_back(focused); };
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_TRUE(events->pump(sink));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // The event is already queued, so the wait picks it up; 1000 is the longest it may take, in
    // milliseconds.
    EXPECT_TRUE(events->wait(1000, sink));
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_TRUE(events->wait(1, sink));  // nothing pending: returns after the wait
}

TEST_F(WindowEventsTest, ShortcutsBecomeEditingCommandsWithTheirModifiers) {
    EXPECT_EQ(WindowEvents::keyFor(SDLK_c, KMOD_LCTRL), Key::Copy);
    EXPECT_EQ(WindowEvents::keyFor(SDLK_v, KMOD_RGUI), Key::Paste);  // the command key
    // Shift held as well does not stop the shortcut from being a cut.
    EXPECT_EQ(WindowEvents::keyFor(SDLK_x, KMOD_RCTRL | KMOD_LSHIFT), Key::Cut);
    EXPECT_EQ(WindowEvents::keyFor(SDLK_c), std::nullopt);  // a plain letter is typed text
    EXPECT_EQ(WindowEvents::keyFor(SDLK_UP), Key::Up);
    std::vector<std::pair<Key, unsigned>> keys;
    WindowEvents::Sink sink;
    sink.key = [&](Key k, unsigned modifiers) { keys.emplace_back(k, modifiers); };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_a;
    e.key.keysym.mod = KMOD_LCTRL;
    push(e);
    e.key.keysym.sym = SDLK_LEFT;
    // SDL tells left and right modifiers apart; the sink gets one Shift and one Control flag, and
    // both at once here.
    e.key.keysym.mod = KMOD_LSHIFT | KMOD_LCTRL;
    push(e);
    EXPECT_TRUE(events->pump(sink));
    EXPECT_EQ(keys,
              (std::vector<std::pair<Key, unsigned>>{{Key::SelectAll, engine::ControlModifier},
                                                     {Key::Left, engine::ShiftModifier | engine::ControlModifier}}));
}

TEST_F(WindowEventsTest, TheClipboardKeepsWhatTheSystemRefuses) {
    // Without SDL's video subsystem the system clipboard refuses, with an error.
    engine::LogCapture capture;
    engine::Clipboard::setText("copied");
    EXPECT_EQ(engine::Clipboard::text(), "copied");
    EXPECT_TRUE(capture.containsSubstring("the system clipboard refused the copied text"));
    events.reset();  // back to the in-process clipboard
    // A second capture starts empty, so the refusal logged above cannot count against the quiet
    // clipboard.
    engine::LogCapture quiet;
    engine::Clipboard::setText("own");
    EXPECT_EQ(engine::Clipboard::text(), "own");
    EXPECT_FALSE(quiet.containsSubstring("clipboard"));
}

}  // namespace
