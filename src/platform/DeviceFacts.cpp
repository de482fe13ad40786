/*
 * Lists the machine's IPv4 and IPv6 interface addresses and draws conclusions from such a list.
 * Reading the system is kept apart from judging the result: reachabilityOf and lastIPv4 work on
 * whatever list they are given and keep no state.
 */
#include "platform/DeviceFacts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <string_view>

namespace quillmoor {
namespace {

// A text shorter than the prefix is simply unequal, because substr stops at the end.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Comparing text is enough because inet_ntop writes IPv6 in lower-case hex.
bool isLinkLocal(const InterfaceAddress& a) {
    return a.ipv4 ? startsWith(a.address, "169.254.") : startsWith(a.address, "fe80:");
}

bool isCellular(std::string_view name) {
    return startsWith(name, "wwan") || startsWith(name, "rmnet") || startsWith(name, "ccmni");
}

}  // namespace

std::vector<InterfaceAddress> DeviceFacts::interfaceAddresses() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    // A failed query looks the same as a machine without addresses, which reachabilityOf turns
    // into NotReachable.
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // The system also lists entries with no address or with a link-layer one; the null test
        // must come before the family is read.
        if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)) continue;
        InterfaceAddress a;
        a.interfaceName = i->ifa_name ? i->ifa_name : "";
        a.ipv4 = i->ifa_addr->sa_family == AF_INET;
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = a.ipv4 ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr)
                                 : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr);
        if (!inet_ntop(i->ifa_addr->sa_family, raw, text, sizeof text)) continue;
        a.address = text;
        a.up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        out.push_back(std::move(a));
    }
    // Safe to free only here, after names and addresses have been copied into strings.
    freeifaddrs(list);
    return out;
}

NetworkReachability DeviceFacts::reachabilityOf(const std::vector<InterfaceAddress>& addresses) {
    bool carrier = false;
    for (const InterfaceAddress& a : addresses) {
        if (!a.up || a.loopback || isLinkLocal(a)) continue;
        // One usable non-cellular address settles it, whatever the order: rmnet0 followed by wlan0
        // gives the local network, rmnet0 alone the carrier.
        if (!isCellular(a.interfaceName)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

std::string DeviceFacts::lastIPv4(const std::vector<InterfaceAddress>& addresses) {
    std::string last;
    for (const InterfaceAddress& a : addresses)
        if (a.ipv4) last = a.address;
    return last;
}

}  // namespace quillmoor
