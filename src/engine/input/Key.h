#pragma once
// The keys the engine tells apart: those that edit and move through text, leave or confirm, and
// the editing commands of the platform's shortcuts (select all, copy, cut, paste), with the
// modifier keys held with them.
namespace engine {

enum class Key {
    Backspace,
    Delete,
    Return,
    Escape,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Tab,
    SelectAll,
    Copy,
    Cut,
    Paste
};

// Bits of the modifier keys held with a key. Control stands for the platform's command key too.
enum KeyModifiers : unsigned { NoModifiers = 0, ShiftModifier = 1, ControlModifier = 2 };

}  // namespace engine
