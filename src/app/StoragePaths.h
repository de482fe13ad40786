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
    // The folder the content is read from (CGameUtil.AbOriginPath): DataPath, or the folder that
    // setContentFolder gave; ends with "/".
    static std::string ContentPath();
    // The script directory, ContentPath's "lua"; no trailing "/".
    static std::string LuaPath();
    // A development run reads the author's folder as it stands, while everything the game
    // writes still goes to DataPath; empty: the content is DataPath's again.
    static void setContentFolder(std::string folder);
    // The packaged content directory (a URL into the package on Android); ends with "/".
    static std::string AppContentPath();
    // The exported behaviour trees are content: read where the content is read from (DataPath's,
    // except in a development run of the author's folder).
    static std::string BehaviacExportedFilePath() { return ContentPath() + "behaviac/exported"; }
};

}  // namespace quillmoor
