#pragma once
// Game-progress events for the host's analytics service. Every string goes to the host
// unchanged; InitSDK and Pay have no host counterpart and do nothing.
#include <string>

namespace quillmoor {

class CUMengSDK {
public:
    static void InitSDK() {}
    static void CustomEvent(const std::string& str);
    static void StartLevel(const std::string& str);
    static void FinishLevel(const std::string& str);
    static void FailLevel(const std::string& str);
    static void SetPlayerLevel(const std::string& str);
    static void Pay(double price, int paySource, const std::string& productName, int diamondNum) {}
};

}  // namespace quillmoor
