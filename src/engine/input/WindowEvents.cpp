#include "engine/input/WindowEvents.h"

#include "engine/render/SdlLibrary.h"

namespace engine {

WindowEvents::WindowEvents(const SdlLibrary& sdl, std::function<ScreenSize()> screenSize)
    : sdl_(sdl), screenSize_(std::move(screenSize)) {}

std::optional<Key> WindowEvents::keyFor(int sdlKeyCode) {
    switch (sdlKeyCode) {
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_TAB: return Key::Tab;
        default: return std::nullopt;
    }
}

bool WindowEvents::pump(const Sink& sink) {
    bool open = true;
    SDL_Event e;
    while (sdl_.PollEvent(&e)) open = handle(e, sink) && open;
    return open;
}

bool WindowEvents::wait(int milliseconds, const Sink& sink) {
    SDL_Event e;
    bool open = true;
    if (sdl_.WaitEventTimeout(&e, milliseconds) == 1) open = handle(e, sink);
    return pump(sink) && open;
}

bool WindowEvents::handle(const SDL_Event& e, const Sink& sink) {
    auto fromBottom = [this](int y) { return static_cast<float>(screenSize_().height - y); };
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_MOUSEMOTION:
            if (sink.moved) sink.moved(static_cast<float>(e.motion.x), fromBottom(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && sink.pressed)
                sink.pressed(static_cast<float>(e.button.x), fromBottom(e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && sink.released)
                sink.released(static_cast<float>(e.button.x), fromBottom(e.button.y));
            break;
        case SDL_MOUSEWHEEL:
            if (sink.scrolled) sink.scrolled(e.wheel.preciseX, e.wheel.preciseY);
            break;
        case SDL_TEXTINPUT:
            if (sink.typed) sink.typed(e.text.text);
            break;
        case SDL_KEYDOWN:
            if (auto key = keyFor(e.key.keysym.sym); key && sink.key) sink.key(*key);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && sink.left) sink.left();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && sink.focusChanged) sink.focusChanged(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && sink.focusChanged) sink.focusChanged(false);
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && sink.resized) {
                const ScreenSize size = screenSize_();
                sink.resized(size.width, size.height);
            }
            break;
        default: break;
    }
    return true;
}

}  // namespace engine
