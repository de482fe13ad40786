#include "scripthost/ShellBindings.h"

#include "app/CGameUtilLua.h"
#include "app/ColorsLua.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/ui/bindings/UiBindings.h"
#include "net/ByteBufferLua.h"
#include "net/CNetworkManagerLua.h"
#include "platform/PlatformLua.h"
#include "scripthost/CSDKMangaerLua.h"
#include "ui/CUIBaseLua.h"
#include "ui/EventSenderLua.h"
#include "ui/UIRichTextLua.h"

namespace quillmoor {
namespace {

engine::BindingRegistry makeRegistry() {
    engine::BindingRegistry registry;  // opens with the bridge's own classes
    // The shell's classes, in the order of the surface table. Later subsystems take their rows:
    // ClickEffect before CGameUtil; DoTweenHelper, UIList and UIImage before EventSender;
    // CMonsterUnit, CUnitComponent, CMonsterConfigData, CDelayCallBack, the four traps, CAfterimage
    // and CBulletRotate before CSDKMangaer; BridgeToLua before CUMengSDK, and Proxy after
    // CAppsFlyerSDK. Colors has no row of its own in the table; it sits beside CGameUtil, with
    // which it shares its Part.
    registry.add("UIRichText", registerUIRichText);
    registry.add("CGameUtil", registerCGameUtil);
    registry.add("Colors", registerColors);
    registry.add("CUIBase", registerCUIBase);
    registry.add("ByteBuffer", registerByteBuffer);
    registry.add("CNetworkManager", registerCNetworkManager);
    registry.add("EventSender", registerEventSender);
    registry.add("CSDKMangaer", registerCSDKMangaer);
    registry.add("CUMengSDK", registerCUMengSDK);
    registry.add("CTarnwickSDK", registerCTarnwickSDK);
    registry.add("CAppsFlyerSDK", registerCAppsFlyerSDK);
    engine::addEngineBindings(registry);
    engine::addUiBindings(registry);
    // The shell's UI classes derive from engine types bound only now: their base members join them
    // here (the classes themselves keep their places above).
    registry.add("UI widget bases", [](engine::LuaState& lua) {
        linkUIRichTextBase(lua);
        linkCUIBaseBase(lua);
        linkEventSenderBase(lua);
    });
    return registry;
}

}  // namespace

engine::BindingRegistry& shellBindings() {
    static engine::BindingRegistry registry = makeRegistry();
    return registry;
}

}  // namespace quillmoor
