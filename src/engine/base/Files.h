#pragma once
// File-system helpers over std::filesystem. Paths are UTF-8 strings with "/" separators; byte
// contents travel in std::string. Every failure throws FileError naming the path and the reason.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace files {

// The whole file as UTF-8 text; a leading byte-order mark is dropped, and a UTF-16 one (either
// byte order) is honoured: that text is decoded to UTF-8.
std::string readText(const std::string& path);
std::string readBytes(const std::string& path);

// Writes to a temporary file in the same folder, flushes it to disk and renames it over `path`,
// so a crash leaves either the old or the new content. Missing folders are created.
void writeAtomic(const std::string& path, std::string_view bytes);
// Removes the temporary files that writeAtomic calls of other processes, cut short, left in
// `dir` (not below it); a missing folder is not an error. Returns how many went.
size_t removeStaleTemporaryFiles(const std::string& dir);

bool exists(const std::string& path);
bool isFile(const std::string& path);
bool isDirectory(const std::string& path);
std::uint64_t fileSize(const std::string& path);
// Removes a file or a folder with everything in it; a missing path is not an error.
void removeAll(const std::string& path);
void createDirectories(const std::string& path);
// Copies one file, replacing the target.
void copyFile(const std::string& from, const std::string& to);
// Every regular file below `dir`, relative to it, "/"-separated and sorted.
std::vector<std::string> listFilesRecursive(const std::string& dir);

// The last part of a "/"-separated path.
std::string_view fileNameOf(std::string_view path);
// `path` without the extension of its file name; a dot in a folder's name or at the start of the
// file name ("a.b/c", ".hidden") begins none.
std::string_view withoutExtension(std::string_view path);

// Drops a UTF-8 byte-order mark at the start of `text`, if there is one.
std::string_view stripByteOrderMark(std::string_view text);

}  // namespace files
}  // namespace engine
