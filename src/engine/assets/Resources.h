#pragma once
// Assets loaded straight from the content's resources folder (the shell gives "resources/" under
// its data directory), typed by the same loaders as bundle entries, chosen by file extension.
// Paths are relative to the folder, "/"-separated; a path that would leave it (absolute, or with
// a ".." part) is refused with std::invalid_argument. A path may leave out the extension when one
// file of that name without extension is in its folder. A file loads once: later calls give the
// same object, kept (as scripts hold assets weakly) while the Resources lives. Main thread only.
#include "engine/scene/Object.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources {
public:
    static constexpr const char* kFolderName = "resources/";

    explicit Resources(std::string folder);  // a trailing "/" is added when missing
    const std::string& folder() const { return folder_; }
    // Assets loaded from the folder before stay loaded under their full paths.
    void setFolder(std::string folder);

    // Null with one warning for a missing file or one without a loader, and with one error for a
    // file its loader refuses; null without a line when typeName is given and the file's loader
    // makes another type.
    std::shared_ptr<Object> load(std::string_view path, std::string_view typeName = {}) const;
    // Every file below `folder` (the whole resources folder for "") that has a loader (of
    // typeName, when given), in path order; files that fail to load are logged and left out.
    std::vector<std::shared_ptr<Object>> loadAll(std::string_view folder, std::string_view typeName = {}) const;

private:
    std::shared_ptr<Object> loadFile(const std::string& relative, std::string_view typeName) const;

    std::string folder_;
    mutable std::map<std::string, std::shared_ptr<Object>, std::less<>> loaded_;  // full path -> asset
};

}  // namespace engine
