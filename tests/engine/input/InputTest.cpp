// The player's input across frames: presses that last one frame, the mouse's touch, axes, key
// names, and the window's events reaching it.
#include "engine/input/Input.h"
#include "engine/input/WindowEvents.h"
#include "engine/render/SdlLibrary.h"
#include "engine/scene/Engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

// The test never tells the input that a frame is over; running the engine's frame does that. Down
// and up flags fall with it, while the held state stays until the key is released.
TEST(Input, PressesAndReleasesLastExactlyTheFrameTheyHappenIn) {
    Engine engine;
    Input input;
    input.keyDown(KeyCode::A);
    input.keyDown(KeyCode::A);  // the window's key repeat is no new press
    EXPECT_TRUE(input.getKeyDown(KeyCode::A));
    EXPECT_TRUE(input.getKey(KeyCode::A));
    EXPECT_TRUE(input.anyKeyDown());
    engine.runFrame(0.02f);
    EXPECT_FALSE(input.getKeyDown(KeyCode::A));
    EXPECT_TRUE(input.getKey(KeyCode::A));
    EXPECT_TRUE(input.anyKey());
    input.keyUp(KeyCode::A);
    EXPECT_TRUE(input.getKeyUp(KeyCode::A));
    engine.runFrame(0.02f);
    EXPECT_FALSE(input.getKeyUp(KeyCode::A));
    EXPECT_FALSE(input.getKey(KeyCode::A));
    EXPECT_FALSE(input.anyKey());

    // A tap inside one frame is down, held and up in that frame.
    input.mouseButton(1, true, {5, 5});
    input.mouseButton(1, false, {5, 5});
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_TRUE(input.getMouseButton(1));
    EXPECT_TRUE(input.getMouseButtonUp(1));

    // Typed pieces are joined in order within a frame. Text and scroll are both emptied by the
    // next frame.
    input.typed("h");
    input.typed("i");
    input.scrolled({0, 1});
    EXPECT_EQ(input.inputString(), "hi");
    EXPECT_EQ(input.mouseScrollDelta(), (Vector2{0, 1}));
    engine.runFrame(0.02f);
    EXPECT_EQ(input.inputString(), "");
    EXPECT_EQ(input.mouseScrollDelta(), (Vector2{0, 0}));
}

// Follows the left button through one touch: it begins, rests for a frame without movement, moves
// from (10, 20) to (15, 22) for a delta of (5, 2), and ends. The ended touch is still counted in
// the frame of the release and gone in the next, when index 0 gives no value.
TEST(Input, TheMouseIsOneTouchUntilRealTouchesArrive) {
    Engine engine;
    Input input;
    input.mouseButton(0, true, {10, 20});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0)->phase, TouchPhase::Began);
    engine.runFrame(0.02f);
    EXPECT_EQ(input.getTouch(0)->phase, TouchPhase::Stationary);
    input.mouseMoved({15, 22});
    EXPECT_EQ(input.getTouch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.getTouch(0)->deltaPosition, (Vector2{5, 2}));
    engine.runFrame(0.02f);
    input.mouseButton(0, false, {15, 22});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0)->phase, TouchPhase::Ended);
    engine.runFrame(0.02f);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.getTouch(0).has_value());

    // Real fingers get the lowest free ids; the mouse no longer touches.
    input.fingerDown(7001, {1, 1});
    input.fingerDown(7002, {2, 2});
    input.mouseButton(0, true, {3, 3});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(1)->fingerId, 1);
    // Switching multi-touch off only limits what is reported: the second finger is still there
    // once it is switched on again.
    input.setMultiTouchEnabled(false);
    EXPECT_EQ(input.touchCount(), 1);
    input.setMultiTouchEnabled(true);
    engine.runFrame(0.02f);
    input.fingerUp(7001, {1, 1});
    // By the next frame the lifted finger has left the list. 7002 moves to index 0 but keeps id 1,
    // and 7003 comes after it with the freed id 0, so an index is not a finger id.
    engine.runFrame(0.02f);
    input.fingerDown(7003, {4, 4});
    EXPECT_EQ(input.getTouch(1)->fingerId, 0);  // the freed id is taken again
}

TEST(Input, AxesMoveTowardTheKeysHeldAndSettleBack) {
    Engine engine;
    // Pins each frame to 0.1 s, so the axis moves by a known step: 0.3 a frame while a key is
    // held.
    engine.time().setFixedFrameDelta(0.1f);
    Input input;
    // An axis nobody defined gives no value, which differs from a known axis at rest, which gives
    // 0.
    EXPECT_FALSE(input.getAxis("Jump").has_value());
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    input.keyDown(KeyCode::D);
    engine.runFrame(0.1f);
    EXPECT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
    EXPECT_NEAR(*input.getAxis("Horizontal"), 0.3f, 1e-4f);
    // With the first frame this makes six steps of 0.3, or 1.8, so the check also shows that the
    // axis stops at 1.
    for (int i = 0; i < 5; ++i) engine.runFrame(0.1f);
    EXPECT_NEAR(*input.getAxis("Horizontal"), 1.0f, 1e-4f);
    // Both changes fall between two frames, with the axis still at 1. It reads -0.3 after one
    // frame, not 0.7, so the old value is dropped before the first step the other way.
    input.keyUp(KeyCode::D);
    input.keyDown(KeyCode::LeftArrow);
    engine.runFrame(0.1f);
    // Turning round starts from the middle.
    EXPECT_NEAR(*input.getAxis("Horizontal"), -0.3f, 1e-4f);
    input.keyUp(KeyCode::LeftArrow);
    for (int i = 0; i < 2; ++i) engine.runFrame(0.1f);
    EXPECT_NEAR(*input.getAxis("Horizontal"), 0.0f, 1e-4f);

    // Gives the mouse a starting point, and the frame after it clears that first move. The next
    // move is then (10, -5) alone, which at a tenth per pixel reads 1 and -0.5.
    input.mouseMoved({100, 100});
    engine.runFrame(0.1f);
    input.mouseMoved({110, 95});
    EXPECT_NEAR(*input.getAxis("Mouse X"), 1.0f, 1e-4f);
    EXPECT_NEAR(*input.getAxis("Mouse Y"), -0.5f, 1e-4f);
}

TEST(KeyCode, NamesRoundTripAndPlainNamesFindTheirKeys) {
    int count = 0;
    const KeyCode* codes = allKeyCodes(count);
    // Keeps the loop below from passing on an empty or short table. The round trip also demands a
    // different name for each code, since two codes sharing one could not both come back.
    ASSERT_GT(count, 100);
    for (int i = 0; i < count; ++i) EXPECT_EQ(keyCodeFromName(keyCodeName(codes[i])), codes[i]) << keyCodeName(codes[i]);
    struct Case {
        const char* name;
        KeyCode code;
    };
    const Case cases[] = {{"a", KeyCode::A}, {"A", KeyCode::A}, {"escape", KeyCode::Escape}, {"space", KeyCode::Space},
                          {"left shift", KeyCode::LeftShift}, {"up", KeyCode::UpArrow}, {"1", KeyCode::Alpha1},
                          {"[3]", KeyCode::Keypad3}, {"f5", KeyCode::F5}, {"enter", KeyCode::Return}};
    for (const Case& c : cases) EXPECT_EQ(keyCodeFromName(c.name), c.code) << c.name;
    EXPECT_FALSE(keyCodeFromName("no such key").has_value());
    // A value outside the known codes gets an empty name.
    EXPECT_EQ(keyCodeName(static_cast<KeyCode>(200)), "");
}

TEST(Input, TheWindowsKeysButtonsAndFingersReachIt) {
    std::string error;
    const SdlLibrary* sdl = SdlLibrary::open(error);
    ASSERT_NE(sdl, nullptr) << error;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Engine engine;
    // A made-up screen of 100 by 50 stands in for the window. Heights are counted from the bottom,
    // so the mouse at y 10 arrives as 50 - 10 = 40, and the finger at (0.5, 0.2) as (50, 40).
    WindowEvents events(*sdl, [] { return WindowEvents::ScreenSize{100, 50}; });
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    push(e);
    // The event is a union, so it is cleared before each new kind; otherwise fields of the last
    // one would show through.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 10;
    e.button.y = 10;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 42;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.2f;
    push(e);
    // The sink has no callbacks: the current Input gets the events without one.
    ASSERT_TRUE(events.pump({}));
    Input& input = Input::current();
    EXPECT_TRUE(input.getKeyDown(KeyCode::F3));
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_EQ(input.mousePosition(), (Vector2{10, 40}));
    ASSERT_GE(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(input.touchCount() - 1)->position, (Vector2{50, 40}));
    // Losing focus lets go of everything held.
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    // Ends the frame of the press. Without it F3 would go down and up within one frame, and a tap
    // still counts as held for that frame.
    engine.runFrame(0.02f);
    ASSERT_TRUE(events.pump({}));
    EXPECT_TRUE(input.getKeyUp(KeyCode::F3));
    EXPECT_FALSE(input.anyKey());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
