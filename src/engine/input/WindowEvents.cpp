/*
 * Drains SDL's event queue and passes input on in up to two ways: as state to Input, for code that
 * asks later in the frame, and as a call to the sink, for code that reacts at once. pump and wait
 * both go through handle, which turns SDL's key numbers, button numbers and top-down coordinates
 * into the engine's own. Input is updated before the sink is called, so a callback that queries
 * Input finds the event already applied. The constructor and destructor also switch the clipboard
 * between the system's and the in-process one.
 */
#include "engine/input/WindowEvents.h"

#include "engine/base/Screen.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Input.h"
#include "engine/render/SdlLibrary.h"

namespace engine {

// Clipboard keeps the library's address, so the library must outlive this object. screenSize must
// be callable, as handle asks it for the height with every mouse position.
WindowEvents::WindowEvents(const SdlLibrary& sdl, std::function<ScreenSize()> screenSize)
    : sdl_(sdl), screenSize_(std::move(screenSize)) {
    Clipboard::useSystem(&sdl);
}

// Must run before the library goes away, since later copies and pastes would otherwise still call
// through it.
WindowEvents::~WindowEvents() { Clipboard::useSystem(nullptr); }

unsigned WindowEvents::modifiersFor(unsigned sdlModifiers) {
    unsigned m = NoModifiers;
    if (sdlModifiers & KMOD_SHIFT) m |= ShiftModifier;
    // The command key counts as Control, so Cmd+C and Ctrl+C both give Key::Copy.
    if (sdlModifiers & (KMOD_CTRL | KMOD_GUI)) m |= ControlModifier;
    return m;
}

std::optional<Key> WindowEvents::keyFor(int sdlKeyCode, unsigned sdlModifiers) {
    // Shortcuts are tried first. Other keys leave this switch and go on to the one below, so
    // Ctrl+Left still gives Key::Left. A letter without Control gives null here; its text comes
    // through SDL_TEXTINPUT.
    if (modifiersFor(sdlModifiers) & ControlModifier) switch (sdlKeyCode) {
            case SDLK_a: return Key::SelectAll;
            case SDLK_c: return Key::Copy;
            case SDLK_x: return Key::Cut;
            case SDLK_v: return Key::Paste;
            default: break;
        }
    switch (sdlKeyCode) {
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_TAB: return Key::Tab;
        default: return std::nullopt;
    }
}

std::optional<KeyCode> WindowEvents::keyCodeFor(int sym) {
    // Printable keys are their ASCII codes in both numberings.
    if ((sym >= 8 && sym <= 13 && sym != 10 && sym != 11) || sym == 19 || sym == 27 || (sym >= 32 && sym <= 64) ||
        (sym >= 91 && sym <= 122) || sym == 127) {
        // The ranges hold gaps, such as 37, so a number counts only if it has a name.
        if (!keyCodeName(static_cast<KeyCode>(sym)).empty()) return static_cast<KeyCode>(sym);
        return std::nullopt;
    }
    // SDL numbers F1 to F12 in a row and F13 onwards elsewhere, hence two ranges. F5 is four past
    // F1: 282 + 4 = 286.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    if (sym >= SDLK_F13 && sym <= SDLK_F15) return static_cast<KeyCode>(static_cast<int>(KeyCode::F13) + (sym - SDLK_F13));
    // SDL puts keypad 0 after 9, while KeyCode puts Keypad0 before Keypad1, so 0 is handled on its
    // own below.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sym - SDLK_KP_1));
    switch (sym) {
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        // Kept apart from Return here, while keyFor merges the two.
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_NUMLOCKCLEAR: return KeyCode::Numlock;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RGUI: return KeyCode::RightCommand;
        case SDLK_LGUI: return KeyCode::LeftCommand;
        case SDLK_HELP: return KeyCode::Help;
        case SDLK_PRINTSCREEN: return KeyCode::Print;
        case SDLK_SYSREQ: return KeyCode::SysReq;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_MENU: return KeyCode::Menu;
        default: return std::nullopt;
    }
}

bool WindowEvents::pump(const Sink& sink) {
    // In the loop, handle stands before the && so that events queued behind a quit are still
    // handled; once open is false it stays false.
    bool open = true;
    SDL_Event e;
    while (sdl_.PollEvent(&e)) open = handle(e, sink) && open;
    return open;
}

bool WindowEvents::wait(int milliseconds, const Sink& sink) {
    SDL_Event e;
    bool open = true;
    if (sdl_.WaitEventTimeout(&e, milliseconds) == 1) open = handle(e, sink);
    // pump runs before open is tested, so the queue is emptied even if the awaited event was a
    // quit. After a timeout there is no event to handle and only pump runs.
    return pump(sink) && open;
}

bool WindowEvents::handle(const SDL_Event& e, const Sink& sink) {
    // SDL counts y from the top, the engine from the bottom: in a window 600 high, y 150 becomes
    // 450. The size is asked for each time, so a resize takes effect with the next event.
    auto fromBottom = [this](int y) { return static_cast<float>(screenSize_().height - y); };
    Input& input = Input::current();
    // SDL numbers the buttons left 1, middle 2, right 3; the game counts left 0, right 1, middle 2.
    auto buttonIndex = [](int sdlButton) { return sdlButton == 2 ? 2 : sdlButton == 3 ? 1 : sdlButton - 1; };
    // SDL gives touch positions as fractions of the window: (0.25, 0.25) in 800 by 600 becomes
    // (200, 450).
    auto fingerPosition = [this](float x, float y) {
        const ScreenSize size = screenSize_();
        return Vector2{x * static_cast<float>(size.width), (1 - y) * static_cast<float>(size.height)};
    };
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_MOUSEMOTION: {
            Vector2 p{static_cast<float>(e.motion.x), fromBottom(e.motion.y)};
            input.mouseMoved(p);
            if (sink.moved) sink.moved(p.x, p.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vector2 p{static_cast<float>(e.button.x), fromBottom(e.button.y)};
            input.mouseButton(buttonIndex(e.button.button), down, p);
            // The sink hears only of the left button; the others reach Input alone.
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (down && sink.pressed) sink.pressed(p.x, p.y);
                if (!down && sink.released) sink.released(p.x, p.y);
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            input.scrolled({e.wheel.preciseX, e.wheel.preciseY});
            if (sink.scrolled) sink.scrolled(e.wheel.preciseX, e.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
            input.fingerDown(e.tfinger.fingerId, fingerPosition(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            input.fingerMoved(e.tfinger.fingerId, fingerPosition(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            input.fingerUp(e.tfinger.fingerId, fingerPosition(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_TEXTINPUT:
            input.typed(e.text.text);
            if (sink.typed) sink.typed(e.text.text);
            break;
        case SDL_KEYDOWN:
            if (auto code = keyCodeFor(e.key.keysym.sym)) input.keyDown(*code);
            // Repeats of a held key pass here too: Input ignores them, but the sink gets each one,
            // so holding Backspace keeps deleting if the sink acts on every call.
            if (auto key = keyFor(e.key.keysym.sym, e.key.keysym.mod); key && sink.key)
                sink.key(*key, modifiersFor(e.key.keysym.mod));
            break;
        case SDL_KEYUP:
            if (auto code = keyCodeFor(e.key.keysym.sym)) input.keyUp(*code);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && sink.left) sink.left();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && sink.focusChanged) sink.focusChanged(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Comes before the sink is told, so its callback finds no key or button held.
                input.releaseAll();
                if (sink.focusChanged) sink.focusChanged(false);
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                const ScreenSize size = screenSize_();
                // Screen is updated first, so it already has the new size when the resized
                // callback runs.
                Screen::setSize(size.width, size.height);
                if (sink.resized) sink.resized(size.width, size.height);
            }
            break;
        default: break;
    }
    return true;
}

}  // namespace engine
