/*
 * Locates libjvm.so at run time, loads it with dlopen and hands out the two JNI entry points found
 * in it. The result lives in one static object guarded by a mutex: the first successful open fills
 * it, and later calls return the same object. A failed attempt leaves it empty, so a later call
 * searches again.
 */
#include "engine/java/JvmLibrary.h"

#include "engine/java/HostBridge.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#ifndef QM_BUILD_JVM_LIBRARY
#error "QM_BUILD_JVM_LIBRARY must name the libjvm the program was built against"
#endif

namespace engine {
namespace {

constexpr const char* kServerLibrary = "/lib/server/libjvm.so";
constexpr const char* kDebianDefaultJava = "/usr/lib/jvm/default-java";

// Loads one file; on failure adds why to `tried` and gives null.
void* load(const std::string& file, std::string& tried) {
    // Global: the VM's own libraries, which it opens later, resolve their symbols against it.
    if (void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL)) return handle;
    // dlerror may return null, and building a string from null is undefined, hence the fallback
    // text.
    const char* why = ::dlerror();
    tried += "\n\t" + file + ": " + (why ? why : "cannot be opened");
    return nullptr;
}

}  // namespace

std::vector<std::string> JvmLibrary::candidates() {
    std::vector<std::string> places;
    if (const char* home = std::getenv("JAVA_HOME"); home && *home)
        places.push_back(std::string(home) + kServerLibrary);
    places.push_back(std::string(kDebianDefaultJava) + kServerLibrary);
    // The default Java entry was just pushed, so back() is valid here; a build against that same
    // file adds no second entry.
    if (std::string built = QM_BUILD_JVM_LIBRARY; !built.empty() && built != places.back()) places.push_back(built);
    return places;
}

const JvmLibrary& JvmLibrary::open(const std::string& configured) {
    static std::mutex mutex;
    static JvmLibrary opened;
    std::lock_guard lock(mutex);
    // A set createJavaVm marks the library as open; it is assigned only after both symbols were
    // found.
    if (opened.createJavaVm) {
        if (!configured.empty() && configured != opened.path)
            throw HostCallError("the Java VM's library is " + opened.path + " already; a process opens one");
        return opened;
    }

    std::string tried;
    void* handle = nullptr;
    std::string file;
    // A configured file is the only one tried: if it fails, there is no fallback to candidates().
    if (!configured.empty()) {
        file = configured;
        handle = load(file, tried);
    } else {
        for (const std::string& place : candidates()) {
            // With an error_code, exists() reports an unreadable path as false instead of
            // throwing, so the search goes on.
            std::error_code error;
            if (!std::filesystem::exists(place, error)) {
                tried += "\n\t" + place + ": no such file";
                continue;
            }
            file = place;
            // A file that exists but will not load leaves its reason in `tried`, and the next
            // place gets its turn.
            if ((handle = load(file, tried))) break;
        }
    }
    if (!handle) throw HostCallError("cannot find the Java VM's library (libjvm.so); tried:" + tried);

    void* create = ::dlsym(handle, "JNI_CreateJavaVM");
    void* created = ::dlsym(handle, "JNI_GetCreatedJavaVMs");
    if (!create || !created) {
        ::dlclose(handle);
        throw HostCallError(file + " is no Java VM library: it lacks JNI_CreateJavaVM or JNI_GetCreatedJavaVMs");
    }
    // Kept open for the life of the process, like the VM it starts.
    opened.createJavaVm = reinterpret_cast<CreateJavaVm>(create);
    opened.getCreatedJavaVms = reinterpret_cast<GetCreatedJavaVms>(created);
    opened.path = file;
    return opened;
}

}  // namespace engine
