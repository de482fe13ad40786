/*
 * Makes an OpenGL context that has no surface and renders draw lists through it into pixels_. The
 * order in create() is fixed, as later steps use what earlier ones made: library, display, API,
 * config, context, make current, function loading, renderer. draw() makes the context current
 * again first, as another one may be current on the thread. pixel() and writePng() work from the
 * copy in memory and make no GL calls.
 */
#include "engine/render/OffscreenDrawer.h"

#include "engine/base/Log.h"
#include "engine/render/EglLibrary.h"
#include "engine/render/PngWriter.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {
namespace {

// The loader takes a plain function that gets just a name, so lookup() finds the library through
// this pointer; create() sets it before loading.
const EglLibrary* eglForLookup = nullptr;
void* lookup(const char* name) { return reinterpret_cast<void*>(eglForLookup->GetProcAddress(name)); }

// eglGetError reports on the thread's latest EGL call, so this has to run before another EGL call
// is made.
std::string eglFailure(const EglLibrary& egl, const char* what) {
    return fmt::format("{} failed (EGL error 0x{:x})", what, egl.GetError());
}

// The surfaceless display, initialised once and kept for the process: contexts come and go on it.
EGLDisplay surfacelessDisplay(const EglLibrary& egl, std::string& error) {
    // Set only once eglInitialize has succeeded, so after a failure the next create() tries again.
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY) return display;
    EGLDisplay d = egl.GetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) {
        error = eglFailure(egl, "no surfaceless EGL display: eglGetPlatformDisplay");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!egl.Initialize(d, &major, &minor)) {
        error = eglFailure(egl, "eglInitialize");
        return EGL_NO_DISPLAY;
    }
    display = d;
    return display;
}

}  // namespace

OffscreenDrawer::OffscreenDrawer(const EglLibrary& egl, int width, int height)
    : egl_(egl), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

std::unique_ptr<OffscreenDrawer> OffscreenDrawer::create(int width, int height, std::string& error) {
    const EglLibrary* egl = EglLibrary::open(error);
    if (!egl) return nullptr;
    EGLDisplay display = surfacelessDisplay(*egl, error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    // The bound API is kept per thread and eglCreateContext follows it; EGL's default is OpenGL
    // ES.
    if (!egl->BindAPI(EGL_OPENGL_API)) {
        error = eglFailure(*egl, "eglBindAPI(OpenGL)");
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // eglChooseConfig also succeeds when nothing matches, hence the test of the count; the error
    // text then shows 0x3000, EGL's success code.
    if (!egl->ChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        error = eglFailure(*egl, "no EGL config for OpenGL: eglChooseConfig");
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    // From here on an early return destroys d, and its destructor releases whatever context was
    // made.
    std::unique_ptr<OffscreenDrawer> d(new OffscreenDrawer(*egl, width, height));
    d->display_ = display;
    d->context_ = egl->CreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (d->context_ == EGL_NO_CONTEXT) {
        d->context_ = nullptr;
        error = eglFailure(*egl, "no OpenGL 3.3 core context: eglCreateContext");
        return nullptr;
    }
    if (!d->makeCurrent()) {
        error = eglFailure(*egl, "eglMakeCurrent without a surface");
        return nullptr;
    }
    eglForLookup = egl;
    if (!d->gl_.load(lookup, error)) return nullptr;
    d->description_ = fmt::format("{} on {}", reinterpret_cast<const char*>(d->gl_.GetString(GL_VERSION)),
                                  reinterpret_cast<const char*>(d->gl_.GetString(GL_RENDERER)));
    d->renderer_ = std::make_unique<GlRenderer>(d->gl_);
    return d;
}

OffscreenDrawer::~OffscreenDrawer() {
    if (!context_) return;
    // The renderer goes first, with the context current, so that GL calls made by its destructor
    // reach this context.
    if (renderer_ && makeCurrent()) renderer_.reset();
    // EGL puts off destroying a context that is still current, so it is released first. The
    // display stays initialised for other drawers.
    egl_.MakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    egl_.DestroyContext(display_, context_);
    egl_.ReleaseThread();
}

bool OffscreenDrawer::makeCurrent() const {
    return egl_.MakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void OffscreenDrawer::resize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void OffscreenDrawer::draw(const DrawList& list) {
    if (!makeCurrent()) {
        log::error("OffscreenDrawer: {}", eglFailure(egl_, "eglMakeCurrent"));
        // Emptied so that an earlier frame cannot pass for this one; pixel() then returns
        // transparent.
        pixels_.clear();
        return;
    }
    if (!renderer_->drawToImage(list, width_, height_, background, pixels_)) pixels_.clear();
}

Color32 OffscreenDrawer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return {0, 0, 0, 0};
    // Rows are stored top first while y counts from the bottom: in a 10 by 4 image, (2, 0) lies in
    // row 3, at byte (3 * 10 + 2) * 4 = 128.
    const uint8_t* p = &pixels_[(static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) +
                                 static_cast<size_t>(x)) *
                                4];
    return {p[0], p[1], p[2], p[3]};
}

bool OffscreenDrawer::writePng(const std::string& path) const { return writePngFile(path, width_, height_, pixels_); }

}  // namespace engine
