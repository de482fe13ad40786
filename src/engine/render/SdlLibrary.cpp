/*
 * Fills one process-wide table of SDL function pointers on the first call, under a lock so that
 * threads arriving together wait for one load. The outcome is kept either way: a failed load is
 * not tried again, and later callers get the same recorded reason.
 */
#include "engine/render/SdlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {
namespace {
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
}

const SdlLibrary* SdlLibrary::open(std::string& error) {
    static std::mutex mutex;
    static SdlLibrary library;
    static std::string failure;
    static bool tried = false;
    std::lock_guard lock(mutex);
    if (!tried) {
        tried = true;
        // Kept open for the life of the process: SDL's subsystems outlive any one window.
        void* handle = ::dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            failure = std::string("cannot load ") + kSdlLibrary + ": " + (why ? why : "unknown error");
        }
// The empty() test stops the lookups at the first missing symbol, so the failure names that one.
#define QM_SDL_RESOLVE(name)                                                                    \
    if (handle && failure.empty()) {                                                            \
        library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, "SDL_" #name)); \
        if (!library.name) failure = std::string(kSdlLibrary) + " lacks SDL_" #name;            \
    }
        QM_SDL_FUNCTIONS(QM_SDL_RESOLVE)
#undef QM_SDL_RESOLVE
    }
    if (!failure.empty()) {
        error = failure;
        return nullptr;
    }
    return &library;
}

}  // namespace engine
