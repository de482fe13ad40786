#include "platform/PlatformComponentTypes.h"

#include "engine/scene/ComponentRegistry.h"
#include "platform/CAppsFlyerSDK.h"
#include "platform/CTarnwickSDK.h"

namespace quillmoor {

void registerPlatformComponentTypes() {
    // Adding a name again would make templates parsed before that stale.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::instance();
    r.add<CTarnwickSDK>("CTarnwickSDK");
    r.add<CAppsFlyerSDK>("CAppsFlyerSDK");
}

}  // namespace quillmoor
