/*
 * Builds the single Application on the first call to instance() and stores the folder paths. Each
 * folder setter passes its path through the same trimming helper, so "/data//" is kept as "/data",
 * while "/" alone stays because the loop stops at one character.
 */
#include "engine/base/Application.h"

namespace engine {
namespace {

// Folders are kept without a trailing "/" so that callers can always append "/" + name.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

const char* platformName(Platform platform) {
    switch (platform) {
    case Platform::Desktop: return "Desktop";
    case Platform::Android: return "Android";
    case Platform::IPhone: return "IPhone";
    case Platform::WindowsEditor: return "WindowsEditor";
    case Platform::MacEditor: return "MacEditor";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn about a platform without a case.
    return "Unknown";
}

Application& Application::instance() {
    static Application application;
    return application;
}

void Application::setPersistentDataPath(std::string path) {
    persistentDataPath_ = withoutTrailingSlash(std::move(path));
}
void Application::setDataPath(std::string path) { dataPath_ = withoutTrailingSlash(std::move(path)); }
void Application::setStreamingAssetsPath(std::string path) {
    streamingAssetsPath_ = withoutTrailingSlash(std::move(path));
}

}  // namespace engine
