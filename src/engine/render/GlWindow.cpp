#include "engine/render/GlWindow.h"

#include "engine/base/Log.h"
#include "engine/base/QualitySettings.h"
#include "engine/base/Screen.h"
#include "engine/render/SdlLibrary.h"

#include <fmt/format.h>

#include <dlfcn.h>
#include <link.h>

namespace engine {
namespace {

// The libraries SDL and the GL driver loaded for the context stay mapped for the life of the
// process, as the other libraries opened at run time do: SDL unloads them when its video ends,
// and what the driver leaves behind would then be reported by leak checkers against no library.
void keepLoadedLibraries() {
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name) ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const std::string& title, int width, int height, std::string& error,
                                         Failure& failure) {
    failure = Failure::NoVideo;
    const SdlLibrary* sdl = SdlLibrary::open(error);
    if (!sdl) return nullptr;
    if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = sdl->GetError();
        return nullptr;
    }
    // From here the destructor undoes what was done.
    std::unique_ptr<GlWindow> w(new GlWindow(*sdl));
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    sdl->GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    sdl->GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl->GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // the scene's cameras test depth
    w->window_ = sdl->CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!w->window_) {
        error = fmt::format("cannot open a window: {}", sdl->GetError());
        return nullptr;
    }
    failure = Failure::NoContext;
    w->context_ = sdl->GL_CreateContext(w->window_);
    if (!w->context_) {
        error = fmt::format("no OpenGL 3.3 core context: {}", sdl->GetError());
        return nullptr;
    }
    keepLoadedLibraries();
    if (!w->gl_.load(sdl->GL_GetProcAddress, error)) return nullptr;
    w->applySwapInterval();  // wait for the display as the quality settings say; the engine paces frames too
    w->description_ = fmt::format("{} on {}", reinterpret_cast<const char*>(w->gl_.GetString(GL_VERSION)),
                                  reinterpret_cast<const char*>(w->gl_.GetString(GL_RENDERER)));
    w->renderer_ = std::make_unique<GlRenderer>(w->gl_);
    w->updateSize();
    sdl->StartTextInput();
    return w;
}

GlWindow::GlWindow(const SdlLibrary& sdl) : sdl_(&sdl) {}

GlWindow::~GlWindow() {
    if (context_) {
        sdl_->GL_MakeCurrent(window_, context_);
        renderer_.reset();
        sdl_->GL_MakeCurrent(window_, nullptr);
        sdl_->GL_DeleteContext(context_);
    }
    if (window_) sdl_->DestroyWindow(window_);
    sdl_->QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::draw(const DrawList& list) {
    updateSize();
    renderer_->draw(list, width_, height_, background);
}

void GlWindow::present() {
    applySwapInterval();
    applyFullScreen();
    sdl_->GL_SwapWindow(window_);
}

void GlWindow::applySwapInterval() {
    const int wanted = QualitySettings::instance().vSyncCount();
    if (wanted == swapInterval_) return;
    swapInterval_ = wanted;
    // Some drivers take only 0 and 1: waiting for every blank is then the nearest they give.
    if (sdl_->GL_SetSwapInterval(wanted) != 0 && wanted > 1) {
        log::warn("vSyncCount {} is not available here ({}); waiting for every vertical blank", wanted,
                  sdl_->GetError());
        sdl_->GL_SetSwapInterval(1);
    }
}

void GlWindow::applyFullScreen() {
    const bool wanted = Screen::fullScreen();
    if (wanted == fullScreen_) return;
    fullScreen_ = wanted;
    // The desktop's own mode: no change of display mode, the window just covers the display.
    if (sdl_->SetWindowFullscreen(window_, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warn("cannot {} full screen: {}", wanted ? "enter" : "leave", sdl_->GetError());
}

bool GlWindow::capture(const DrawList& list, std::vector<uint8_t>& pixels) {
    updateSize();
    return renderer_->drawToImage(list, width_, height_, background, pixels);
}

void GlWindow::updateSize() { sdl_->GL_GetDrawableSize(window_, &width_, &height_); }

void GlWindow::setScreenSaverAllowed(bool allowed) {
    if (allowed == (sdl_->IsScreenSaverEnabled() == SDL_TRUE)) return;
    if (allowed)
        sdl_->EnableScreenSaver();
    else
        sdl_->DisableScreenSaver();
}

}  // namespace engine
