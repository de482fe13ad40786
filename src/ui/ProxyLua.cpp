// What scripts see of Proxy: the declaration of names, both forms of setProxy (a script handler
// with its table, three arguments; a function run as a shell action, two arguments) and the call
// by name, whose arguments after data are the elements of an array. The pointer-event members
// are EventSender's.
#include "engine/lua/ClassBinder.h"
#include "ui/EventSender.h"
#include "ui/Proxy.h"
#include "ui/ProxyLua.h"
#include "ui/UiWidgetTypes.h"

namespace quillmoor {

void registerProxy(engine::LuaState& lua) {
    using engine::LuaFunction;
    using engine::LuaTable;
    registerUiWidgetTypes();
    engine::ClassBinder<Proxy>(lua, "Proxy")
        .base<EventSender>()
        .componentClass()
        .function("initProxy", &Proxy::initProxy, {"functionNames"})
        .function(
            "setProxy",
            [](Proxy& proxy, LuaTable self, const std::string& name, LuaFunction function) {
                proxy.setProxy(std::move(self), name, std::move(function));
            },
            {"self", "name", "function"})
        .function(
            "setProxy",
            [](Proxy& proxy, const std::string& name, std::function<void()> action) {
                proxy.setProxy(name, std::move(action));
            },
            {"name", "action"})
        .function(
            "invokeProxy",
            [](const Proxy& proxy, const std::string& name, const engine::LuaRef& data, const LuaTable& args) {
                proxy.invokeProxyWithArray(name, data, args);
            },
            {"name", "data", "args"});
}

}  // namespace quillmoor
