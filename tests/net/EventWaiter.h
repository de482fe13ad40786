#pragma once
// Reading events back from a queue that socket threads fill.
#include "net/NetEventQueue.h"
#include "net/NetTestUtil.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct Seen {
    int32_t id;
    std::string text;  // frames: the body in hex; 102 and 103: the reason
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) { return os << s.id << " '" << s.text << "'"; }

inline Seen describe(const quillmoor::NetEvent& e) {
    auto bytes = e.buffer().contents();
    if (e.id() == 102 || e.id() == 103) {
        quillmoor::ByteBuffer reason(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return {e.id(), reason.ReadUTF().value_or("(absent)")};
    }
    return {e.id(), hex(bytes)};
}

// Waits until `n` events came (or the time is up) and returns them.
inline std::vector<Seen> waitEvents(quillmoor::NetEventQueue& queue, size_t n,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::vector<Seen> out;
    auto until = std::chrono::steady_clock::now() + timeout;
    while (out.size() < n && std::chrono::steady_clock::now() < until) {
        if (auto e = queue.pop()) out.push_back(describe(*e));
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

// The events that come within `period`: used to show that none follow.
inline std::vector<Seen> eventsWithin(quillmoor::NetEventQueue& queue, std::chrono::milliseconds period) {
    std::this_thread::sleep_for(period);
    std::vector<Seen> out;
    while (auto e = queue.pop()) out.push_back(describe(*e));
    return out;
}

}  // namespace nettest
