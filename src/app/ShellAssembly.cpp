#include "app/ShellAssembly.h"

#include "app/CGameUtilLua.h"
#include "app/ColorsLua.h"
#include "app/StoragePaths.h"
#include "engine/audio/bindings/AudioBindings.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/tween/bindings/TweenLua.h"
#include "engine/ui/bindings/UiBindings.h"
#include "net/ByteBufferLua.h"
#include "net/CNetworkManager.h"
#include "net/CNetworkManagerLua.h"
#include "net/NetScriptSink.h"
#include "platform/PlatformLua.h"
#include "scripthost/BridgeToLuaLua.h"
#include "scripthost/CDelayCallBackLua.h"
#include "scripthost/CLuaManager.h"
#include "scripthost/CSDKMangaerLua.h"
#include "ui/CUIBase.h"
#include "tween/DoTweenHelperLua.h"
#include "ui/CUIBaseLua.h"
#include "ui/ClickEffectLua.h"
#include "ui/EventSenderLua.h"
#include "ui/ProxyLua.h"
#include "ui/UIRichTextLua.h"

namespace quillmoor {
namespace {

engine::BindingRegistry makeRegistry() {
    engine::BindingRegistry registry;  // opens with the bridge's own classes
    // The shell's own classes; Colors, a static helper like CGameUtil, follows it.
    registry.add("UIRichText", registerUIRichText);
    registry.add("ClickEffect", registerClickEffect);
    registry.add("CGameUtil", registerCGameUtil);
    registry.add("Colors", registerColors);
    registry.add("CUIBase", registerCUIBase);
    registry.add("ByteBuffer", registerByteBuffer);
    registry.add("CNetworkManager", registerCNetworkManager);
    registry.add("DoTweenHelper", registerDoTweenHelper);
    registry.add("EventSender", registerEventSender);
    registry.add("CDelayCallBack", registerCDelayCallBack);
    registry.add("CSDKMangaer", registerCSDKMangaer);
    registry.add("BridgeToLua", registerBridgeToLua);
    registry.add("CUMengSDK", registerCUMengSDK);
    registry.add("CTarnwickSDK", registerCTarnwickSDK);
    registry.add("CAppsFlyerSDK", registerCAppsFlyerSDK);
    registry.add("Proxy", registerProxy);
    registry.add("Tween", engine::registerTween);
    engine::addEngineBindings(registry);
    engine::addUiBindings(registry);
    engine::addRenderBindings(registry);
    engine::addAudioBindings(registry);
    // The tween members of the engine's and the toolkit's types, with those types.
    registry.addOnFirstUse("Tween shortcuts",
                           {"Engine.Transform", "Engine.UI.RectTransform", "Engine.UI.Graphic", "Engine.UI.CanvasGroup",
                            "Engine.UI.Slider", "Engine.UI.Text", "Engine.UI.ScrollRect"},
                           engine::registerTweenShortcuts);
    return registry;
}

// The network manager's way to the scripts: the script host's state and main table.
class ScriptHostNetSink final : public NetScriptSink {
public:
    engine::LuaState* luaState() override { return CLuaManager::Inst().GetLuaState(); }
    void OnConnectServer(int netState) override { CLuaManager::Inst().OnConnectServer(netState); }
    void OnDisconnectServer(int netState) override { CLuaManager::Inst().OnDisconnectServer(netState); }
    void OnUserDisconnectServer(int netState) override { CLuaManager::Inst().OnUserDisconnectServer(netState); }
    void OnReconnectServer(int netState) override { CLuaManager::Inst().OnReconnectServer(netState); }
    void OnConnectException(const std::string& reason) override { CLuaManager::Inst().OnConnectException(reason); }
};

}  // namespace

engine::BindingRegistry& shellBindings() {
    static engine::BindingRegistry registry = makeRegistry();
    return registry;
}

void startScriptHost() {
    static ScriptHostNetSink netSink;
    CNetworkManager::Inst().setScriptSink(&netSink);
    CUIBase::setClickSound([](const std::string& name) { CLuaManager::Inst().PlaySound(name, false); });
    CLuaManager::Inst().InitStart(shellBindings(), StoragePaths::LuaPath());
}

}  // namespace quillmoor
