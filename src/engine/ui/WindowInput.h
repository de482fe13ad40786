#pragma once
// Connects a window's input to a UI: pointer, wheel, keys and typed text go to its input state,
// and a resized window resizes its screen.
#include "engine/render/WindowDrawer.h"

namespace engine {

class UiSystem;

WindowDrawer::InputSink windowInputFor(UiSystem& ui);

}  // namespace engine
