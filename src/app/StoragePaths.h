#pragma once
// Where the shell keeps its content: one folder of the writable data directory named after the
// application, its script directory, and the packaged content directory. Computed from the
// application facts on every call, so they follow a data directory set later. Below everything
// else of the shell that needs a path; CGameUtil's members show them to scripts.
#include <string>

namespace quillmoor {

struct StoragePaths {
    // The content folder in the writable data directory; ends with "/".
    static std::string DataPath();
    // The script directory; no trailing "/".
    static std::string LuaPath();
    // The packaged content directory (a URL into the package on Android); ends with "/".
    static std::string AppContentPath();
    static std::string BehaviacExportedFilePath() { return DataPath() + "behaviac/exported"; }
};

}  // namespace quillmoor
