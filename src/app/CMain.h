#pragma once
// The application object's component: applies the run settings, starts the script host when the
// object is first activated, drives the scripts every frame, forwards the quit and the host's
// messages, and owns the jobs that scripts start.
#include "engine/lua/LuaRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <string>
#include <string_view>

namespace engine {
class TextDictionary;
}

namespace quillmoor {

class CMain final : public engine::Component {
    QM_COMPONENT(CMain)
public:
    CMain() = default;
    ~CMain() override;

    // The instance registered when the component was created; null before that.
    static CMain* Inst() { return _instance; }

    void Init(const std::string& str = {});
    void StartFramework();
    void AndroidCallLua(const std::string& param);

    engine::Routine LoadResByAsync(std::string path, engine::LuaFunction luaFunc, engine::LuaTable lt);
    engine::Routine DowloadGlobalCfg(std::string url, std::string jsonData, engine::TextDictionary headers,
                                     engine::LuaFunction luaFunc);
    engine::Routine CorvelEvent(std::string url, std::string jsonData, engine::TextDictionary headers);

    engine::ObjectRef<engine::GameObject> hotUpdateObj;
    bool isInitFramework = false;

    bool receiveMessage(std::string_view method, std::string_view argument) override;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onApplicationQuit() override;
    unsigned frameHooks() const override { return HookUpdate; }

private:
    static inline CMain* _instance = nullptr;
};

}  // namespace quillmoor
