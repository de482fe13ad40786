#pragma once
// The window's pending events: they feed the engine's Input (keys, buttons, touches, wheel,
// typed text) and are handed to a sink for the UI (pointer, wheel, keys, typed text, focus and
// size). Positions are screen pixels with y = 0 at the bottom, as the UI
// counts them.
#include "engine/input/Key.h"
#include "engine/input/KeyCode.h"

#include <functional>
#include <optional>

union SDL_Event;

namespace engine {

struct SdlLibrary;

class WindowEvents {
public:
    struct ScreenSize {
        int width = 0, height = 0;
    };
    struct Sink {
        std::function<void(float x, float y)> moved, pressed, released;
        std::function<void()> left;
        std::function<void(float dx, float dy)> scrolled;
        std::function<void(const char* utf8)> typed;
        std::function<void(Key, unsigned modifiers)> key;  // KeyModifiers bits
        std::function<void(int width, int height)> resized;
        std::function<void(bool focused)> focusChanged;
    };

    // screenSize: the size the pointer's positions are measured in (the drawable size of the
    // window), asked for when an event needs it. SDL's events subsystem must be started (opening
    // a window starts it).
    // While it lives, the clipboard is the system's.
    WindowEvents(const SdlLibrary& sdl, std::function<ScreenSize()> screenSize);
    ~WindowEvents();
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;

    // Handles the pending events; false once the window was asked to close.
    bool pump(const Sink& sink);
    // Waits up to `milliseconds` for an event, then handles what is pending like pump.
    bool wait(int milliseconds, const Sink& sink);

    // The engine's key for an SDL key code and the SDL modifier keys held with it (the command
    // or control key turns A, C, X and V into editing commands); none for keys the engine does
    // not tell apart.
    static std::optional<Key> keyFor(int sdlKeyCode, unsigned sdlModifiers = 0);
    // The engine's KeyModifiers bits for SDL's modifier state.
    static unsigned modifiersFor(unsigned sdlModifiers);
    // The scripts' key code for an SDL key code; none for keys without one.
    static std::optional<KeyCode> keyCodeFor(int sdlKeyCode);

private:
    // One event to the sink; false for a request to close.
    bool handle(const SDL_Event& e, const Sink& sink);
    const SdlLibrary& sdl_;
    std::function<ScreenSize()> screenSize_;
};

}  // namespace engine
