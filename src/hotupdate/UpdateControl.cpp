/*
 * Picks the content version and base URL for one platform out of the update-control text. The
 * platform is checked first, then the line count, so the fixed line indexes below are in range.
 */
#include "hotupdate/UpdateControl.h"

#include "hotupdate/TextUtil.h"

#include <algorithm>

namespace quillmoor {

bool platformReadsUpdateControl(engine::Platform platform) { return platform != engine::Platform::MacEditor; }

std::optional<UpdateControlInfo> parseUpdateControl(std::string_view text, engine::Platform platform,
                                                    std::string* error) {
    if (!platformReadsUpdateControl(platform)) {
        if (error) *error = std::string("the platform ") + engine::platformName(platform) + " takes no update";
        return std::nullopt;
    }
    const bool iPhone = platform == engine::Platform::IPhone;
    // One line more than the highest index read would do; the count also covers the platform's
    // package address, at index 4 or 5.
    const size_t needed = iPhone ? 6 : 5;
    auto lines = splitText(text, '\n');
    if (lines.size() < needed) {
        if (error)
            *error = "the update-control file has " + std::to_string(lines.size()) + " lines, " +
                     std::to_string(needed) + " are needed";
        return std::nullopt;
    }
    UpdateControlInfo info;
    info.serverVersion = std::string(lines[iPhone ? 1 : 0]);
    info.baseUrl = std::string(lines[iPhone ? 3 : 2]);
    // A file with "\r\n" line ends would otherwise leave a "\r" inside every address built from
    // this URL.
    info.baseUrl.erase(std::remove(info.baseUrl.begin(), info.baseUrl.end(), '\r'), info.baseUrl.end());
    return info;
}

}  // namespace quillmoor
