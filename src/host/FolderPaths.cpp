/*
 * Turns folder paths into absolute, normalised text and finds the running program's folder through
 * Linux's /proc.
 */
#include "host/FolderPaths.h"

#include <filesystem>
#include <system_error>

namespace quillmoor {

std::string folderPath(const std::string& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    // When the absolute path cannot be formed, the given path is normalised instead; "/data/x/"
    // becomes "/data/x", while "/" stays.
    std::string text = (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string programFolder() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? folderPath(".") : exe.parent_path().string();
}

}  // namespace quillmoor
