/*
 * Gives each test a folder named after it, deleted along with the object, and small helpers that
 * write and read whole files as raw bytes.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

TempDir::TempDir() {
    const char* root = std::getenv("QM_TEST_TMP_DIR");
    std::filesystem::path base = root && *root ? root : std::filesystem::temp_directory_path() / "quillmoor-tests";
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string label = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Parameterised tests have slashes in their names, which would otherwise nest folders.
    for (char& c : label)
        if (c == '/') c = '_';
    // The process id separates test programs running at once, the counter several folders within
    // one test.
    path_ = base / (label + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A killed run leaves its folder behind, and process ids come round again.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code a failed removal does not throw, which in a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
