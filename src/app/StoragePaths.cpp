/*
 * Builds the shell's directory paths as strings from the engine's application facts and the
 * lower-cased application name. One process-wide folder, empty by default, decides whether content
 * and scripts are read from elsewhere; the path for writing ignores it. Nothing is created or
 * checked on disk here.
 */
#include "app/StoragePaths.h"

#include "app/AppConst.h"
#include "engine/base/Application.h"
#include "engine/base/TextCase.h"

namespace quillmoor {
namespace {

std::string appFolderName() { return engine::toLowerAscii(AppConst::AppName); }

std::string& contentFolder() {
    static std::string folder;  // with a trailing "/"; empty: DataPath
    return folder;
}

}  // namespace

std::string StoragePaths::DataPath() {
    const auto& app = engine::Application::instance();
    if (app.isEditor() && app.platform() == engine::Platform::MacEditor) {
        // An editor run on macOS keeps the content next to the project's data folder.
        const std::string& data = app.dataPath();
        return data.substr(0, data.rfind('/') + 1) + "/" + appFolderName() + "/";
    }
    return app.persistentDataPath() + "/" + appFolderName() + "/";
}

std::string StoragePaths::ContentPath() { return contentFolder().empty() ? DataPath() : contentFolder(); }

void StoragePaths::setContentFolder(std::string folder) {
    // The slash is added only where it is missing: "work" becomes "work/" and "work/" stays. An
    // empty string must stay empty, since that is what sends ContentPath back to DataPath.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    contentFolder() = std::move(folder);
}

std::string StoragePaths::LuaPath() {
    if (!contentFolder().empty()) return contentFolder() + "lua";
    return engine::Application::instance().persistentDataPath() + "/" + appFolderName() + "/lua";
}

std::string StoragePaths::AppContentPath() {
    const auto& app = engine::Application::instance();
    switch (app.platform()) {
        // A URL to an entry inside the package, so ordinary file calls cannot open it.
        case engine::Platform::Android: return "jar:file://" + app.dataPath() + "!/assets/";
        case engine::Platform::IPhone: return app.dataPath() + "/Raw/";
        default: return app.streamingAssetsPath() + "/";
    }
}

}  // namespace quillmoor
