#pragma once
// EGL, opened at run time the first time an off-screen context is asked for: a run that draws
// nothing never loads it, nor the GL driver behind it. Called through this table
// (egl.Initialize(...) for eglInitialize); the program does not link EGL.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <string>

namespace engine {

// clang-format off
#define QM_EGL_FUNCTIONS(X)                                                                         \
    X(GetError) X(GetProcAddress) X(GetPlatformDisplay) X(Initialize) X(Terminate) X(BindAPI)       \
    X(ChooseConfig) X(CreateContext) X(DestroyContext) X(MakeCurrent) X(QueryString) X(ReleaseThread)
// clang-format on

struct EglLibrary {
#define QM_EGL_MEMBER(name) decltype(&::egl##name) name = nullptr;
    QM_EGL_FUNCTIONS(QM_EGL_MEMBER)
#undef QM_EGL_MEMBER

    // The library, opened once per process; null, with the reason in `error`, when it cannot be.
    static const EglLibrary* open(std::string& error);
};

}  // namespace engine
