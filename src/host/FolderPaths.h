#pragma once
// Folder paths as the application facts expect them: absolute, without a trailing "/".
#include <string>

namespace quillmoor {

std::string folderPath(const std::string& path);
// The folder of the running program.
std::string programFolder();

}  // namespace quillmoor
