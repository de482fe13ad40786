// What scripts see of CDelayCallBack: the static arming call; the component itself has no
// members of its own for scripts.
#include "engine/lua/ClassBinder.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "scripthost/CDelayCallBack.h"
#include "scripthost/CDelayCallBackLua.h"

namespace quillmoor {

void registerCDelayCallBack(engine::LuaState& lua) {
    // Adding the type again would make templates parsed before that stale.
    static const bool typeRegistered = [] {
        engine::ComponentRegistry::instance().add<CDelayCallBack>("CDelayCallBack");
        return true;
    }();
    (void)typeRegistered;
    engine::ClassBinder<CDelayCallBack>(lua, "CDelayCallBack")
        .base<engine::Component>()
        .componentClass()
        .staticFunction("AddDelayCallBack", &CDelayCallBack::AddDelayCallBack,
                        {"go", "delay", "assetName", "_lf", "_lt"});
}

}  // namespace quillmoor
