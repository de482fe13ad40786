// What scripts see of CSDKMangaer: the registration of the callback table and the router.
#include "engine/lua/ClassBinder.h"
#include "scripthost/CSDKMangaer.h"
#include "scripthost/CSDKMangaerLua.h"

namespace quillmoor {

void registerCSDKMangaer(engine::LuaState& lua) {
    engine::ClassBinder<CSDKMangaer>(lua, "CSDKMangaer")
        .staticFunction("Init", &CSDKMangaer::Init, {"lt"})
        .staticFunction("ListenCallBack", &CSDKMangaer::ListenCallBack, {"param"});
}

}  // namespace quillmoor
