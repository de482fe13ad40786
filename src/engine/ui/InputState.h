#pragma once
// What the pointer and keyboard did since the last frame, as the window (or a test) reports it.
// Pointer actions keep their order, so a press and release within one frame is still a click;
// each key press knows how much of the frame's typed text came before it, so typing and editing
// keys replay in the order they happened.
// The event system consumes it in the input stage, after the window's events were pumped into
// it; storage is reused.
#include "engine/base/Math.h"
#include "engine/input/Key.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputState {
public:
    using Key = engine::Key;
    struct KeyPress {
        Key key;
        unsigned modifiers;  // KeyModifiers bits
        size_t textBefore;   // bytes of text() typed before the key
    };
    struct PointerAction {
        enum class Kind { Move, Down, Up };
        Kind kind;
        Vector2 position;  // screen pixels, origin bottom-left
    };

    void pointerMoved(Vector2 p) { push(PointerAction::Kind::Move, p); }
    void pointerPressed(Vector2 p) { push(PointerAction::Kind::Down, p); }
    void pointerReleased(Vector2 p) { push(PointerAction::Kind::Up, p); }
    // The pointer left the window (hover ends).
    void pointerLeft() { present_ = false; }
    void scrolled(Vector2 delta) { scrollDelta_ += delta; }
    void typed(std::string_view utf8) { text_.append(utf8); }
    void keyPressed(Key key, unsigned modifiers = NoModifiers) { keys_.push_back({key, modifiers, text_.size()}); }

    bool pointerPresent() const { return present_; }
    bool pointerHeld() const { return held_; }
    Vector2 pointerPosition() const { return position_; }
    const std::vector<PointerAction>& actions() const { return actions_; }
    Vector2 scrollDelta() const { return scrollDelta_; }
    const std::string& text() const { return text_; }
    const std::vector<KeyPress>& keys() const { return keys_; }

    // Forgets this frame's actions, scrolling, text and keys.
    void endFrame() {
        actions_.clear();
        scrollDelta_ = {};
        text_.clear();
        keys_.clear();
    }

private:
    void push(PointerAction::Kind kind, Vector2 p) {
        actions_.push_back({kind, p});
        position_ = p;
        present_ = true;
        if (kind == PointerAction::Kind::Down) held_ = true;
        if (kind == PointerAction::Kind::Up) held_ = false;
    }
    std::vector<PointerAction> actions_;
    Vector2 position_{};
    bool present_ = false;
    bool held_ = false;
    Vector2 scrollDelta_{};
    std::string text_;
    std::vector<KeyPress> keys_;
};

}  // namespace engine
