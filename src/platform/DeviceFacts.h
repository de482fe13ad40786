#pragma once
// Facts about the machine the shell runs on, read from the system each time they are asked for:
// the device identifier, network reachability from the interfaces, the client's IPv4 address and
// the model name.
#include "engine/base/DeviceInfo.h"

#include <string>
#include <vector>

namespace quillmoor {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// One address of one network interface, in the order the system lists them.
struct InterfaceAddress {
    std::string interfaceName;
    bool ipv4 = false;  // else IPv6
    std::string address;  // text form
    bool up = false;      // up and running
    bool loopback = false;
};

class DeviceFacts {
public:
    // Stable for one machine and user; a digest, so nothing of the machine's identity shows.
    static std::string deviceUniqueIdentifier() { return engine::DeviceInfo::deviceUniqueIdentifier(); }
    static NetworkReachability internetReachability() { return reachabilityOf(interfaceAddresses()); }
    // The last IPv4 address of the interface list (loopback included), or "" when there is none.
    static std::string clientIPv4() { return lastIPv4(interfaceAddresses()); }
    // Maker and product of the machine when the firmware tells them, else system and processor.
    static std::string deviceModel() { return engine::DeviceInfo::deviceModel(); }

    static std::vector<InterfaceAddress> interfaceAddresses();
    // Reachable when an interface that is up, not loopback, has a routable address (not
    // link-local); through a carrier when every such interface is a cellular modem (wwan*,
    // rmnet*, ccmni*), otherwise through the local area network (wired or Wi-Fi alike).
    static NetworkReachability reachabilityOf(const std::vector<InterfaceAddress>& addresses);
    static std::string lastIPv4(const std::vector<InterfaceAddress>& addresses);
};

}  // namespace quillmoor
