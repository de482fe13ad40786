// What scripts see of CAppsFlyerSDK: static attribution events.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"
#include "platform/CAppsFlyerSDK.h"
#include "platform/PlatformComponentTypes.h"
#include "platform/PlatformLua.h"

namespace quillmoor {

// Binds no constructor here: scripts either use the static functions or add the component by its
// registered name.
void registerCAppsFlyerSDK(engine::LuaState& lua) {
    // Needed for that name; harmless to repeat, since only the first call adds the types.
    registerPlatformComponentTypes();
    engine::ClassBinder<CAppsFlyerSDK>(lua, "CAppsFlyerSDK")
        .base<engine::Component>()
        .componentClass()
        .staticFunction("InitSDK", &CAppsFlyerSDK::InitSDK)
        .staticFunction("afCustomEvent", &CAppsFlyerSDK::afCustomEvent, {"param"})
        .staticFunction("afCustomEvent2", &CAppsFlyerSDK::afCustomEvent2, {"param"});
}

}  // namespace quillmoor
