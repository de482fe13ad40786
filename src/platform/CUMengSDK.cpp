/*
 * Sends each progress report to the host activity under the method's own name with a lower-case
 * first letter, so StartLevel becomes "startLevel"; a HostCallError passes through to the caller.
 */
#include "platform/CUMengSDK.h"

#include "platform/HostActivity.h"

namespace quillmoor {

void CUMengSDK::CustomEvent(const std::string& str) { HostActivity::call("customEvent", str); }
void CUMengSDK::StartLevel(const std::string& str) { HostActivity::call("startLevel", str); }
void CUMengSDK::FinishLevel(const std::string& str) { HostActivity::call("finishLevel", str); }
void CUMengSDK::FailLevel(const std::string& str) { HostActivity::call("failLevel", str); }
void CUMengSDK::SetPlayerLevel(const std::string& str) { HostActivity::call("setPlayerLevel", str); }

}  // namespace quillmoor
