#pragma once
// Facts about the device, as scripts ask for them: its model and name, a stable identifier,
// the operating system, memory and processors, and the graphics device once one is in use.
// Read from the system each time they are asked for (except the graphics device, which the
// renderer reports).
#include <string>

namespace engine {

class DeviceInfo {
public:
    // Stable for one machine and user; a digest, so nothing of the machine's identity shows.
    static std::string deviceUniqueIdentifier();
    // Maker and product of the machine when the firmware tells them, else system and processor.
    static std::string deviceModel();
    // The machine's host name.
    static std::string deviceName();
    // System name, release and version ("Linux 6.1.0-13-amd64 #1 SMP ...").
    static std::string operatingSystem();
    // Physical memory in MiB.
    static int systemMemorySize();
    static int processorCount();
    // The processor's model name, or the machine architecture when the system does not say.
    static std::string processorType();

    // The graphics device in use ("" for each until a GL context was made).
    struct Graphics {
        std::string name, vendor, version;
    };
    static const Graphics& graphicsDevice();
    static void setGraphicsDevice(Graphics graphics);
};

}  // namespace engine
