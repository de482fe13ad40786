/*
 * Keeps the screen state in one function-local static and derives the current orientation from it
 * on each call.
 */
#include "engine/base/Screen.h"

#include <algorithm>

namespace engine {

Screen::State& Screen::state() {
    static State s;
    return s;
}

void Screen::setSize(int width, int height) {
    state().width = std::max(width, 1);
    state().height = std::max(height, 1);
}

ScreenOrientation Screen::currentOrientation() {
    if (orientation() != ScreenOrientation::AutoRotation) return orientation();
    // 800x600 gives LandscapeLeft; a square screen counts as Portrait.
    return width() > height() ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

}  // namespace engine
