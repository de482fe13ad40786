#pragma once
// Connects a window's events to a UI: pointer, wheel, keys and typed text go to its input state,
// and a resized window resizes its screen.
#include "engine/input/WindowEvents.h"

namespace engine {

class UiSystem;

WindowEvents::Sink windowInputFor(UiSystem& ui);

}  // namespace engine
