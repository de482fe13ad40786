// Facts about the device for scripts: Engine.DeviceInfo.
#include "engine/base/DeviceInfo.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

namespace engine {

// Everything here is static and has a getter but no setter, so scripts can read these facts but
// not assign them. Each getter asks DeviceInfo again when it is read, and nothing is cached in the
// binding. The three graphics properties each call graphicsDevice() and take one field of its
// result.
void registerDeviceInfo(LuaState& lua) {
    ClassBinder<DeviceInfo>(lua, "DeviceInfo", "Engine")
        .staticProperty("deviceModel", [] { return DeviceInfo::deviceModel(); })
        .staticProperty("deviceName", [] { return DeviceInfo::deviceName(); })
        // The same value as the shell's device id.
        .staticProperty("deviceUniqueIdentifier", [] { return DeviceInfo::deviceUniqueIdentifier(); })
        .staticProperty("operatingSystem", [] { return DeviceInfo::operatingSystem(); })
        .staticProperty("systemMemorySize", [] { return DeviceInfo::systemMemorySize(); })
        .staticProperty("processorCount", [] { return DeviceInfo::processorCount(); })
        .staticProperty("processorType", [] { return DeviceInfo::processorType(); })
        .staticProperty("graphicsDeviceName", [] { return DeviceInfo::graphicsDevice().name; })
        .staticProperty("graphicsDeviceVendor", [] { return DeviceInfo::graphicsDevice().vendor; })
        .staticProperty("graphicsDeviceVersion", [] { return DeviceInfo::graphicsDevice().version; });
}

}  // namespace engine
