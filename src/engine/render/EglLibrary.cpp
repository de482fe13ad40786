/*
 * Loads the EGL library on the first call and fills one table of function pointers, which later
 * callers share. A mutex covers the whole attempt, so threads that arrive together wait for its
 * result.
 */
#include "engine/render/EglLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {
namespace {
constexpr const char* kEglLibrary = "libEGL.so.1";
}

const EglLibrary* EglLibrary::open(std::string& error) {
    static std::mutex mutex;
    static EglLibrary library;
    static std::string failure;
    static bool tried = false;
    std::lock_guard lock(mutex);
    if (!tried) {
        // Set before the attempt, so a failure is final: later calls return the stored reason
        // without loading again.
        tried = true;
        // Kept open for the life of the process: the driver it loads is never unloaded cleanly.
        void* handle = ::dlopen(kEglLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            failure = std::string("cannot load ") + kEglLibrary + ": " + (why ? why : "unknown error");
        }
// For Initialize this looks up eglInitialize. Once `failure` is set the remaining names are
// skipped, so the first missing one is reported.
#define QM_EGL_RESOLVE(name)                                                                    \
    if (handle && failure.empty()) {                                                            \
        library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, "egl" #name)); \
        if (!library.name) failure = std::string(kEglLibrary) + " lacks egl" #name;             \
    }
        QM_EGL_FUNCTIONS(QM_EGL_RESOLVE)
#undef QM_EGL_RESOLVE
    }
    if (!failure.empty()) {
        error = failure;
        return nullptr;
    }
    return &library;
}

}  // namespace engine
