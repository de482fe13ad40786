/*
 * Runs a private nginx as a child process for as long as a test holds the object. The constructor
 * writes a configuration into the work folder, forks, replaces the child with nginx and polls the
 * port until a connection succeeds. The process id ties the steps together: it stays positive
 * while there is a child to stop, and the destructor acts only then. What nginx served is read
 * back from its log files, not from the process.
 */
#include "NginxServer.h"

#include "support/LoopbackPort.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace quillmoor::testing {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

// A completed connect is the sign of readiness. No bytes are sent, so the probe adds no GET line
// to the access log that requestedPaths() reads.
bool accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool NginxServer::available() { return ::access(kNginx, X_OK) == 0; }

NginxServer::NginxServer(const std::filesystem::path& root, const std::filesystem::path& workDir) : work_(workDir) {
    // Returning here leaves pid_ at -1, so running() is false and the destructor does nothing.
    if (!available()) return;
    std::filesystem::create_directories(work_ / "tmp");
    port_ = testsupport::unusedLoopbackPort();
    std::ostringstream conf;
    // With "daemon off" the forked process itself stays the nginx master, so pid_ remains the
    // right target for kill and waitpid. Started as root, nginx would otherwise give its workers
    // an unprivileged user, who may be unable to read the test's folder.
    conf << "daemon off;\n"
         << "pid " << (work_ / "nginx.pid").string() << ";\n"
         << "error_log " << (work_ / "error.log").string() << " info;\n"
         << (::geteuid() == 0 ? "user root;\n" : "")
         << "worker_processes 1;\n"
         << "events { worker_connections 256; }\n"
         << "http {\n"
         << "  access_log " << (work_ / "access.log").string() << ";\n";
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf << "  " << kind << "_temp_path " << (work_ / "tmp" / kind).string() << ";\n";
    // The root is made absolute because nginx resolves a relative one against its prefix, which is
    // the work folder here.
    conf << "  types { text/plain txt lua; }\n"
         << "  default_type application/octet-stream;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << port_ << ";\n"
         << "    root " << std::filesystem::absolute(root).string() << ";\n"
         << "  }\n"
         << "}\n";
    testsupport::writeFile(work_ / "nginx.conf", conf.str());

    pid_ = ::fork();
    if (pid_ == 0) {
        // nginx ends with the test even when the test dies, and holds none of its output pipes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (int null = ::open("/dev/null", O_WRONLY); null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const std::string confPath = (work_ / "nginx.conf").string();
        const std::string prefix = work_.string() + "/";
        // Receives what nginx reports before it has read the error_log line of the configuration.
        const std::string errorLog = (work_ / "startup.log").string();
        ::execl(kNginx, kNginx, "-p", prefix.c_str(), "-e", errorLog.c_str(), "-c", confPath.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Up to 500 tries with 10 ms pauses, about five seconds. A failed fork leaves pid_ negative
    // and skips the loop.
    for (int i = 0; i < 500 && pid_ > 0; ++i) {
        if (accepts(port_)) return;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;  // nginx gave up: see the logs
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

NginxServer::~NginxServer() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string NginxServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> NginxServer::requestedPaths() const {
    std::vector<std::string> paths;
    std::ifstream in(work_ / "access.log");
    for (std::string line; std::getline(in, line);) {
        // ... "GET /path?query HTTP/1.1" ...
        size_t start = line.find("\"GET ");
        if (start == std::string::npos) continue;
        start += 5;
        // The path ends at the query or at the space before the protocol: "GET /a.lua?v=2
        // HTTP/1.1" yields /a.lua.
        size_t end = line.find_first_of(" ?", start);
        paths.push_back(line.substr(start, end - start));
    }
    return paths;
}

std::string NginxServer::errorLog() const {
    std::ifstream in(work_ / "error.log");
    std::ostringstream text;
    text << in.rdbuf();
    std::ifstream startup(work_ / "startup.log");
    text << startup.rdbuf();
    return text.str();
}

}  // namespace quillmoor::testing
