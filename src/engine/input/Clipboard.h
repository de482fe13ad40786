#pragma once
// The text clipboard that copy, cut and paste go through: the system's while a window's events
// are being handled (WindowEvents switches it on and off), an in-process one otherwise, so a
// headless run still copies and pastes within itself. Main thread only.
#include <string>
#include <string_view>

namespace engine {

struct SdlLibrary;

class Clipboard {
public:
    static std::string text();
    static void setText(std::string_view utf8);
    // The system clipboard through `sdl`; null returns to the in-process one.
    static void useSystem(const SdlLibrary* sdl);
};

}  // namespace engine
