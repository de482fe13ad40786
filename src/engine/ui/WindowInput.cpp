#include "engine/ui/WindowInput.h"

#include "engine/ui/UiSystem.h"

namespace engine {

WindowDrawer::InputSink windowInputFor(UiSystem& ui) {
    WindowDrawer::InputSink sink;
    sink.moved = [&ui](float x, float y) { ui.input().pointerMoved({x, y}); };
    sink.pressed = [&ui](float x, float y) { ui.input().pointerPressed({x, y}); };
    sink.released = [&ui](float x, float y) { ui.input().pointerReleased({x, y}); };
    sink.left = [&ui] { ui.input().pointerLeft(); };
    sink.scrolled = [&ui](float dx, float dy) { ui.input().scrolled({dx, dy}); };
    sink.typed = [&ui](const char* text) { ui.input().typed(text); };
    sink.key = [&ui](WindowDrawer::Key key) {
        using K = WindowDrawer::Key;
        using I = InputState::Key;
        I k = I::Tab;
        switch (key) {
            case K::Backspace: k = I::Backspace; break;
            case K::Delete: k = I::Delete; break;
            case K::Return: k = I::Return; break;
            case K::Escape: k = I::Escape; break;
            case K::Left: k = I::Left; break;
            case K::Right: k = I::Right; break;
            case K::Home: k = I::Home; break;
            case K::End: k = I::End; break;
            case K::Tab: k = I::Tab; break;
        }
        ui.input().keyPressed(k);
    };
    sink.resized = [&ui](int w, int h) { ui.setScreenSize({static_cast<float>(w), static_cast<float>(h)}); };
    return sink;
}

}  // namespace engine
