/*
 * Ties the shell's classes, the engine's bindings and the script host together. makeRegistry lists
 * the binding steps, the shell's own mostly deferred until a script first uses a name, and
 * shellBindings builds that list once and shares it between the script host and the API reference.
 * Both ways of bringing up the host call wireScriptHost first, which gives the network manager a
 * sink into CLuaManager and the UI its click sound; only then do they hand the registry and the
 * Lua path to CLuaManager.
 */
#include "app/ShellAssembly.h"

#include "app/CGameUtil.h"
#include "app/CGameUtilLua.h"
#include "app/ColorsLua.h"
#include "app/HandheldLua.h"
#include "app/StoragePaths.h"
#include "battle/CMonsterConfigDataLua.h"
#include "battle/CMonsterUnitLua.h"
#include "battle/BattleComponentTypes.h"
#include "battle/CAfterimageLua.h"
#include "battle/CBulletRotateLua.h"
#include "battle/CTrapJiGuangTaLua.h"
#include "battle/CTrapJuChiLua.h"
#include "battle/CTrapMoFaTaLua.h"
#include "battle/CTrapPenHuoTaLua.h"
#include "battle/CUnitComponentLua.h"
#include "engine/anim/bindings/AnimBindings.h"
#include "engine/physics/bindings/PhysicsBindings.h"
#include "engine/assets/Resources.h"
#include "engine/audio/bindings/AudioBindings.h"
#include "engine/bt/bindings/BtBindings.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/bindings/ApplicationCallbacks.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/tween/bindings/TweenLua.h"
#include "engine/ui/bindings/UiBindings.h"
#include "net/ByteBufferLua.h"
#include "net/CNetworkManager.h"
#include "net/CNetworkManagerLua.h"
#include "net/NetScriptSink.h"
#include "platform/PlatformComponentTypes.h"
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
#include "ui/UIImageLua.h"
#include "ui/ProxyLua.h"
#include "ui/UiWidgetTypes.h"
#include "ui/UIListLua.h"
#include "ui/UIRichTextLua.h"

namespace quillmoor {
namespace {

// Besides filling the registry this changes state outside it: the component types and the
// advertising identifier source are registered globally, not in the returned object. It is called
// only from the static initializer in shellBindings, so those registrations happen once.
engine::BindingRegistry makeRegistry() {
    // Templates and addComponent know the shell's components by name from the start, before any
    // script has used their classes.
    registerUiWidgetTypes();
    registerPlatformComponentTypes();
    registerBattleComponentTypes();
    engine::BindingRegistry registry;  // opens with the bridge's own classes
    // The shell's own classes, each bound at its first use (CDelayCallBack at once: binding it
    // makes its component type known to templates); Colors, a static helper like CGameUtil,
    // follows it.
    registry.addOnFirstUse("UIRichText", {"UIRichText"}, registerUIRichText);
    // The first argument names the step and the list holds the script names whose first use runs
    // it. For a single class the two are the same; the Tween shortcuts step at the end shows them
    // differing.
    registry.addOnFirstUse("ClickEffect", {"ClickEffect"}, registerClickEffect);
    registry.addOnFirstUse("CGameUtil", {"CGameUtil"}, registerCGameUtil);
    registry.addOnFirstUse("Colors", {"Colors"}, registerColors);
    registry.addOnFirstUse("Engine.Handheld", {"Engine.Handheld"}, registerHandheld);
    // The scripts' advertising-identifier requests are answered as CGameUtil's is.
    engine::ApplicationCallbacks::setAdvertisingIdentifierSource(&CGameUtil::GetGaId);
    registry.addOnFirstUse("Engine.Resources", {"Engine.Resources"}, [](engine::LuaState& lua) {
        // A function is passed instead of a finished string, so the folder is worked out when it
        // is asked for, not when the class is bound. No separator is put between the two parts,
        // just as CGameUtil::GetLocalVersion appends its file name directly to the same path.
        engine::registerResources(lua, [] { return StoragePaths::ContentPath() + engine::Resources::kFolderName; });
    });
    registry.addOnFirstUse("CUIBase", {"CUIBase"}, registerCUIBase);
    registry.addOnFirstUse("ByteBuffer", {"ByteBuffer"}, registerByteBuffer);
    registry.addOnFirstUse("CNetworkManager", {"CNetworkManager"}, registerCNetworkManager);
    registry.addOnFirstUse("DoTweenHelper", {"DoTweenHelper"}, registerDoTweenHelper);
    registry.addOnFirstUse("UIList", {"UIList"}, registerUIList);
    registry.addOnFirstUse("UIImage", {"UIImage"}, registerUIImage);
    registry.addOnFirstUse("EventSender", {"EventSender"}, registerEventSender);
    registry.addOnFirstUse("CMonsterUnit", {"CMonsterUnit"}, registerCMonsterUnit);
    registry.addOnFirstUse("CUnitComponent", {"CUnitComponent"}, registerCUnitComponent);
    registry.addOnFirstUse("CMonsterConfigData", {"CMonsterConfigData"}, registerCMonsterConfigData);
    registry.add("CDelayCallBack", registerCDelayCallBack);
    registry.addOnFirstUse("CTrapJuChi", {"CTrapJuChi"}, registerCTrapJuChi);
    registry.addOnFirstUse("CTrapPenHuoTa", {"CTrapPenHuoTa"}, registerCTrapPenHuoTa);
    registry.addOnFirstUse("CTrapJiGuangTa", {"CTrapJiGuangTa"}, registerCTrapJiGuangTa);
    registry.addOnFirstUse("CTrapMoFaTa", {"CTrapMoFaTa"}, registerCTrapMoFaTa);
    registry.addOnFirstUse("CAfterimage", {"CAfterimage"}, registerCAfterimage);
    registry.addOnFirstUse("CBulletRotate", {"CBulletRotate"}, registerCBulletRotate);
    registry.addOnFirstUse("CSDKMangaer", {"CSDKMangaer"}, registerCSDKMangaer);
    registry.addOnFirstUse("BridgeToLua", {"BridgeToLua"}, registerBridgeToLua);
    registry.addOnFirstUse("CUMengSDK", {"CUMengSDK"}, registerCUMengSDK);
    registry.addOnFirstUse("CTarnwickSDK", {"CTarnwickSDK"}, registerCTarnwickSDK);
    registry.addOnFirstUse("CAppsFlyerSDK", {"CAppsFlyerSDK"}, registerCAppsFlyerSDK);
    registry.addOnFirstUse("Proxy", {"Proxy"}, registerProxy);
    registry.addOnFirstUse("Tween", {"Tween"}, engine::registerTween);
    // These calls add the engine's own steps to the same registry. The shortcuts step below
    // extends types that belong to them, so it is added last.
    engine::addEngineBindings(registry);
    engine::addUiBindings(registry);
    engine::addRenderBindings(registry);
    engine::addAudioBindings(registry);
    engine::addAnimBindings(registry);
    engine::addPhysicsBindings(registry);
    engine::addBtBindings(registry);
    // The tween members of the engine's and the toolkit's types, with those types. They hand
    // scripts tweens, so the Tween module comes first, found by its name: found by the C++ types
    // of its classes, it would come only after every other step still waiting.
    registry.addOnFirstUse("Tween shortcuts",
                           {"Engine.Transform", "Engine.UI.RectTransform", "Engine.UI.Graphic", "Engine.UI.CanvasGroup",
                            "Engine.UI.Slider", "Engine.UI.Text", "Engine.UI.ScrollRect"},
                           [](engine::LuaState& lua) {
                               // The function found here is thrown away; the lookup itself is the
                               // point, since touching the global Tween sets off its deferred
                               // binding. Without it, registerTweenShortcuts would run with the
                               // Tween classes possibly still unbound. Any one of the seven listed
                               // type names can trigger this step, so it cannot count on a script
                               // having used Tween before.
                               lua.globalTable("Tween").getFunction("to");
                               engine::registerTweenShortcuts(lua);
                           });
    return registry;
}

// The network manager's way to the scripts: the script host's state and main table.
class ScriptHostNetSink final : public NetScriptSink {
public:
    // CLuaManager is asked anew on each call and the sink keeps no pointer of its own, so it
    // follows whatever state the manager holds at that moment. The notifications below forward in
    // the same way.
    engine::LuaState* luaState() override { return CLuaManager::Inst().GetLuaState(); }
    void OnConnectServer(int netState) override { CLuaManager::Inst().OnConnectServer(netState); }
    void OnDisconnectServer(int netState) override { CLuaManager::Inst().OnDisconnectServer(netState); }
    void OnUserDisconnectServer(int netState) override { CLuaManager::Inst().OnUserDisconnectServer(netState); }
    void OnReconnectServer(int netState) override { CLuaManager::Inst().OnReconnectServer(netState); }
    void OnConnectException(const std::string& reason) override { CLuaManager::Inst().OnConnectException(reason); }
};

}  // namespace

engine::BindingRegistry& shellBindings() {
    // A function-local static is built at the first call, and C++ makes that initialization happen
    // once even with several threads. Callers get a reference to this one registry, so a step
    // added through it is seen by all of them.
    static engine::BindingRegistry registry = makeRegistry();
    return registry;
}

std::string shellApiReference(engine::ApiFormat format) {
    // No later line reads this object; it is held for the effect of its lifetime. It therefore has
    // to exist before registerAll runs, and being declared ahead of the state it is also destroyed
    // after it.
    const engine::RecordingReference recording;
    engine::LuaState lua;
    // No script runs in this temporary state to set off the first-use steps, so they are all run
    // at once; otherwise the reference would lack the deferred classes.
    shellBindings().registerAll(lua);
    return engine::writeApiReference(lua, format);
}

namespace {
void wireScriptHost() {
    // The manager is given only the sink's address, so the sink has to outlive this function,
    // which the static ensures. Wiring a second time passes the same address again.
    static ScriptHostNetSink netSink;
    CNetworkManager::Inst().setScriptSink(&netSink);
    // The lambda captures nothing and looks up CLuaManager when a click sound is due, so it can be
    // installed before the host has started.
    CUIBase::setClickSound([](const std::string& name) { CLuaManager::Inst().PlaySound(name, false); });
}
}  // namespace

void startScriptHost() {
    // Wiring comes first so that the network and click sound hooks are in place while InitStart
    // runs. An exception from InitStart is not caught here; it reaches CMain::StartFramework,
    // which logs it and leaves the frame updates off.
    wireScriptHost();
    CLuaManager::Inst().InitStart(shellBindings(), StoragePaths::LuaPath());
}

// Uses the same wiring, registry and Lua path as startScriptHost, and differs only in calling
// OpenState instead of InitStart.
void openScriptHost() {
    wireScriptHost();
    CLuaManager::Inst().OpenState(shellBindings(), StoragePaths::LuaPath());
}

}  // namespace quillmoor
