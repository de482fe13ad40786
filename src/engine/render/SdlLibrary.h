#pragma once
// SDL2, opened at run time the first time a window or a sound device is asked for: a headless run
// never loads it, nor the display, sound and input libraries it depends on. Its functions are
// called through this table (sdl.CreateWindow(...) for SDL_CreateWindow); the program does not
// link SDL2.
#include <SDL.h>

#include <string>

namespace engine {

// clang-format off
#define QM_SDL_FUNCTIONS(X)                                                                          \
    X(GetError) X(InitSubSystem) X(QuitSubSystem) X(CreateWindow) X(DestroyWindow)                   \
    X(GL_SetAttribute) X(GL_CreateContext) X(GL_DeleteContext) X(GL_MakeCurrent) X(GL_SwapWindow)    \
    X(GL_GetProcAddress) X(GL_GetDrawableSize) X(GL_SetSwapInterval) X(SetWindowFullscreen)          \
    X(StartTextInput) X(PollEvent) X(WaitEventTimeout) X(GetClipboardText) X(SetClipboardText) X(free) \
    X(IsScreenSaverEnabled) X(EnableScreenSaver) X(DisableScreenSaver)                              \
    X(OpenAudioDevice) X(CloseAudioDevice) X(PauseAudioDevice)
// clang-format on

struct SdlLibrary {
#define QM_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    QM_SDL_FUNCTIONS(QM_SDL_MEMBER)
#undef QM_SDL_MEMBER

    // The library, opened once per process; null, with the reason in `error`, when it cannot be.
    static const SdlLibrary* open(std::string& error);
};

}  // namespace engine
