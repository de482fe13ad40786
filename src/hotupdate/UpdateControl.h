#pragma once
// The update-control file "update_control.txt": six lines, counted from 0 — the Android and iOS
// content versions (0, 1), the Android and iOS content base URLs (2, 3) and the two whole-package
// addresses (4, 5), which the shell does not use.
#include "engine/base/Application.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmoor {

struct UpdateControlInfo {
    std::string serverVersion;  // exactly as received, a trailing "\r" included
    std::string baseUrl;        // every "\r" removed, no final "/"
};

// Which lines a platform reads: Android, the desktop and the Windows editor read the Android lines
// (0 and 2), the iPhone reads 1 and 3; the macOS editor reads none and is never updated.
bool platformReadsUpdateControl(engine::Platform platform);

// nullopt with *error when the text has fewer lines than the platform reads (five for the Android
// lines, six for the iOS ones, counting the address line the shell does not use) or the platform
// reads none.
std::optional<UpdateControlInfo> parseUpdateControl(std::string_view text, engine::Platform platform,
                                                    std::string* error);

}  // namespace quillmoor
