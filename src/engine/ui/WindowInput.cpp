/*
 * Builds the callbacks that forward a window's events to one UI.
 */
#include "engine/ui/WindowInput.h"

#include "engine/ui/UiSystem.h"

namespace engine {

WindowEvents::Sink windowInputFor(UiSystem& ui) {
    // The callbacks hold the UI by reference, so it must outlive this sink and its copies. input()
    // is called anew on each event and not kept.
    WindowEvents::Sink sink;
    sink.moved = [&ui](float x, float y) { ui.input().pointerMoved({x, y}); };
    sink.pressed = [&ui](float x, float y) { ui.input().pointerPressed({x, y}); };
    sink.released = [&ui](float x, float y) { ui.input().pointerReleased({x, y}); };
    sink.left = [&ui] { ui.input().pointerLeft(); };
    sink.scrolled = [&ui](float dx, float dy) { ui.input().scrolled({dx, dy}); };
    sink.typed = [&ui](const char* text) { ui.input().typed(text); };
    sink.key = [&ui](Key key, unsigned modifiers) { ui.input().keyPressed(key, modifiers); };
    sink.resized = [&ui](int w, int h) { ui.setScreenSize({static_cast<float>(w), static_cast<float>(h)}); };
    return sink;
}

}  // namespace engine
