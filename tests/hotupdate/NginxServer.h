#pragma once
// Debian's nginx serving a folder on 127.0.0.1, started by a test with a configuration of its own:
// in the foreground, its pid, logs and temporary folders inside the test's folder, on a free port.
// Stopped (and waited for) in the destructor. available() is false when nginx is not installed.
#include <filesystem>
#include <string>
#include <vector>

namespace quillmoor::testing {

class NginxServer {
public:
    NginxServer(const std::filesystem::path& root, const std::filesystem::path& workDir);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    static bool available();
    bool running() const { return pid_ > 0; }
    std::string url(const std::string& path) const;
    // Request paths in the access log, in order.
    std::vector<std::string> requestedPaths() const;
    std::string errorLog() const;

private:
    std::filesystem::path work_;
    int port_ = 0;
    int pid_ = -1;
};

}  // namespace quillmoor::testing
