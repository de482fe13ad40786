/*
 * Answers questions about the machine from files under /etc, /sys and /proc and from POSIX calls.
 * firstLine gives an empty string for a file it cannot read, and callers take that emptiness as
 * the sign to try their next source. The graphics strings live in a function-local static that
 * setGraphicsDevice replaces.
 */
#include "engine/base/DeviceInfo.h"

#include "engine/base/Md5.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace engine {

namespace {

std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    return line;
}

DeviceInfo::Graphics& graphics() {
    static DeviceInfo::Graphics g;
    return g;
}

}  // namespace

std::string DeviceInfo::deviceUniqueIdentifier() {
    std::string machine = firstLine("/etc/machine-id");
    if (machine.empty()) machine = firstLine("/var/lib/dbus/machine-id");
    // Without a machine id the host name stands in, so renaming the machine then changes the
    // identifier.
    if (machine.empty()) machine = deviceName();
    // The user id is hashed too, so two users of one machine differ. Changing any piece of this
    // text, the prefix included, changes the identifiers devices already have.
    return md5Hex("quillmoor device|" + machine + "|" + std::to_string(getuid()));
}

std::string DeviceInfo::deviceModel() {
    const std::string vendor = firstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    const std::string product = firstLine("/sys/devices/virtual/dmi/id/product_name");
    if (!product.empty()) return vendor.empty() ? product : vendor + " " + product;
    utsname system{};
    if (uname(&system) != 0) return "unknown";
    return std::string(system.sysname) + " " + system.machine;
}

std::string DeviceInfo::deviceName() {
    // The buffer starts zeroed and its last byte is withheld from the call, so a cut-off name
    // still ends in a zero.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

std::string DeviceInfo::operatingSystem() {
    utsname system{};
    if (uname(&system) != 0) return "unknown";
    return std::string(system.sysname) + " " + system.release + " " + system.version;
}

int DeviceInfo::systemMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying because the byte count can exceed a 32-bit long: 2097152 pages of
    // 4096 bytes give 8192.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int DeviceInfo::processorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

std::string DeviceInfo::processorType() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) != 0) continue;
        auto colon = line.find(':');
        if (colon == std::string::npos) break;
        std::string name = line.substr(colon + 1);
        name.erase(0, name.find_first_not_of(' '));
        if (!name.empty()) return name;
    }
    utsname system{};
    return uname(&system) == 0 ? system.machine : "unknown";
}

const DeviceInfo::Graphics& DeviceInfo::graphicsDevice() { return graphics(); }

void DeviceInfo::setGraphicsDevice(Graphics g) { graphics() = std::move(g); }

}  // namespace engine
