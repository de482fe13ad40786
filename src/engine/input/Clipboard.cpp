#include "engine/input/Clipboard.h"

#include "engine/base/Log.h"
#include "engine/render/SdlLibrary.h"

namespace engine {
namespace {

struct State {
    const SdlLibrary* sdl = nullptr;
    std::string own;  // the in-process clipboard, and what was copied when the system refused it
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string Clipboard::text() {
    State& s = state();
    if (s.sdl) {
        if (char* t = s.sdl->GetClipboardText()) {
            std::string copy = t;
            s.sdl->free(t);
            // An empty answer with a copy of our own kept means the system never took it.
            if (!copy.empty() || s.own.empty()) return copy;
        }
    }
    return s.own;
}

void Clipboard::setText(std::string_view utf8) {
    State& s = state();
    s.own.assign(utf8);
    if (s.sdl && s.sdl->SetClipboardText(s.own.c_str()) != 0)
        log::error("the system clipboard refused the copied text: {}", s.sdl->GetError());
    else if (s.sdl)
        s.own.clear();
}

void Clipboard::useSystem(const SdlLibrary* sdl) { state().sdl = sdl; }

}  // namespace engine
