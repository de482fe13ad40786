#pragma once
// The keys the engine tells apart: those that edit and move through text, and leave or confirm.
namespace engine {

enum class Key { Backspace, Delete, Return, Escape, Left, Right, Home, End, Tab };

}  // namespace engine
