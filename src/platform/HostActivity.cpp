/*
 * Turns a method name and one string into a static call on the configured host class. Both the
 * bridge and the class name are fetched anew for each call, so a changed class name applies from
 * the next call on.
 */
#include "platform/HostActivity.h"

#include "engine/java/HostBridge.h"

namespace quillmoor {
namespace {

// A local static is built on first use, so the setting is ready even for code that runs during
// static initialisation.
std::string& classNameSetting() {
    static std::string name = HostActivity::DefaultClassName;
    return name;
}

std::string& simpleNameSetting() {
    static std::string name = HostActivity::DefaultSimpleName;
    return name;
}

}  // namespace

const std::string& HostActivity::className() { return classNameSetting(); }
void HostActivity::setClassName(std::string name) { classNameSetting() = std::move(name); }
// The calls below do not use this name; changing it does not redirect them.
const std::string& HostActivity::simpleName() { return simpleNameSetting(); }
void HostActivity::setSimpleName(std::string name) { simpleNameSetting() = std::move(name); }

void HostActivity::call(std::string_view method, std::string_view argument) {
    engine::HostBridge::current().callStatic(className(), method, argument);
}

// Same path as call; the variants differ only in the result type asked of the bridge.
int32_t HostActivity::callInt(std::string_view method, std::string_view argument) {
    return engine::HostBridge::current().callStaticInt(className(), method, argument);
}

std::string HostActivity::callString(std::string_view method, std::string_view argument) {
    return engine::HostBridge::current().callStaticString(className(), method, argument);
}

}  // namespace quillmoor
