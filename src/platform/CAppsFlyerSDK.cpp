/*
 * Forwards each attribution event to the host activity's method of the same name through
 * HostActivity::call.
 */
#include "platform/CAppsFlyerSDK.h"

#include "platform/HostActivity.h"

namespace quillmoor {

void CAppsFlyerSDK::afCustomEvent(const std::string& param) { HostActivity::call("afCustomEvent", param); }
void CAppsFlyerSDK::afCustomEvent2(const std::string& param) { HostActivity::call("afCustomEvent2", param); }

}  // namespace quillmoor
