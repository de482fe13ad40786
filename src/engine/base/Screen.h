#pragma once
// The screen the game draws on, as scripts ask about it: its size in pixels (the window's, or
// the off-screen image's when headless; the host keeps it current), its density and
// orientation, the part that no notch or rounded corner covers, and whether the game fills the
// whole display. Main thread only.
#include "engine/base/Math.h"

namespace engine {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Screen {
public:
    static int width() { return state().width; }
    static int height() { return state().height; }
    // Sizes below 1 are taken as 1.
    static void setSize(int width, int height);
    // Dots per inch; a desktop monitor's usual density unless the host knows better.
    static float dpi() { return state().dpi; }
    static void setDpi(float dpi) { state().dpi = dpi > 0 ? dpi : 96.0f; }
    // What the game asks for; AutoRotation follows the screen's shape.
    static ScreenOrientation orientation() { return state().orientation; }
    static void setOrientation(ScreenOrientation o) { state().orientation = o; }
    // The orientation the screen's shape gives: landscape when wider than tall.
    static ScreenOrientation currentOrientation();
    // A desktop screen is safe everywhere.
    static Rect safeArea() { return {0, 0, static_cast<float>(width()), static_cast<float>(height())}; }
    // What the game asks for: a window follows it when it next shows a frame (a desktop window
    // then covers the display); without a window it is only kept.
    static bool fullScreen() { return state().fullScreen; }
    static void setFullScreen(bool on) { state().fullScreen = on; }

private:
    struct State {
        int width = 800, height = 600;
        float dpi = 96;
        ScreenOrientation orientation = ScreenOrientation::AutoRotation;
        bool fullScreen = false;
    };
    static State& state();
};

}  // namespace engine
