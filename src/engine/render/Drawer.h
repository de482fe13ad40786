#pragma once
// Something that shows a frame's draw list: the window, or an image in memory.
#include "engine/render/DrawList.h"

namespace engine {

class Drawer {
public:
    virtual ~Drawer() = default;
    // Size of the target in pixels (the UI's screen size).
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Clears to the background colour and draws the list.
    virtual void draw(const DrawList& list) = 0;
    Color32 background{0, 0, 0, 255};
};

}  // namespace engine
