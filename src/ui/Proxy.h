#pragma once
// A table of named callbacks on a component: each name maps to a script function with its table,
// to a shell action, or to nothing yet. Widgets that report events to scripts (the list, the tabs)
// derive from it and invoke the callbacks by name; scripts declare the names with initProxy and
// set the handlers with setProxy. It keeps the pointer-event forwarding of EventSender.
#include "engine/lua/LuaRef.h"
#include "engine/lua/LuaStack.h"
#include "ui/EventSender.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

class Proxy : public EventSender {
    QM_COMPONENT(Proxy)
public:
    // One handler: a script function called with its table first, or a shell action.
    struct LuaProxy {
        engine::LuaTable table;
        engine::LuaFunction function;
        std::function<void()> action;
    };

    // Adds each name not there yet, with no handler; names already there keep theirs.
    void initProxy(const std::vector<std::string>& functionNames);
    // Replaces the entry of name (declared or not) with a script handler: function(self, ...).
    void setProxy(engine::LuaTable self, const std::string& name, engine::LuaFunction function);
    // Replaces the entry of name with a shell action.
    void setProxy(const std::string& name, std::function<void()> action);

    // Calls the handler of name: runs its action, or calls its script function with (table,
    // data, args...), the table even when unset (the script then gets nil first). A declared name
    // without a handler does nothing. std::out_of_range naming it for a name never declared or
    // set; a script error of the handler is raised as a LuaError to the caller.
    template <class Data, class... Args>
    void invokeProxy(std::string_view name, const Data& data, const Args&... args) const {
        std::shared_ptr<const LuaProxy> handler = entry(name);  // kept: the handler may replace it
        if (!handler) return;
        if (handler->action) handler->action();
        if (lua_State* L = handler->function.state()) {
            engine::detail::StackGuard guard(L);
            const int traceback = pushCall(L, *handler);
            engine::detail::pushArgument(L, data);
            (engine::detail::pushArgument(L, args), ...);
            engine::LuaState::callWithHandler(L, 2 + static_cast<int>(sizeof...(Args)), 0, traceback);
        }
    }
    // The same with the arguments after data taken from the elements 1..#args of a script array
    // (none when unset).
    template <class Data>
    void invokeProxyWithElements(std::string_view name, const Data& data, const engine::LuaTable& args) const {
        std::shared_ptr<const LuaProxy> handler = entry(name);
        if (!handler) return;
        if (handler->action) handler->action();
        lua_State* L = handler->function.state();
        if (!L) return;
        engine::detail::StackGuard guard(L);
        const int traceback = pushCall(L, *handler);
        engine::detail::pushArgument(L, data);
        const int count = 2 + engine::detail::pushElements(L, args);
        engine::LuaState::callWithHandler(L, count, 0, traceback);
    }
    // What scripts call: any value as data.
    void invokeProxyWithArray(std::string_view name, const engine::LuaRef& data, const engine::LuaTable& args) const {
        invokeProxyWithElements(name, data, args);
    }

    bool hasProxy(std::string_view name) const { return proxys_.find(name) != proxys_.end(); }

protected:
    void onDestroy() override;

private:
    // The handler of a declared name (null when it has none); throws for an undeclared one.
    std::shared_ptr<const LuaProxy> entry(std::string_view name) const;
    // Pushes the traceback handler, the function and its table; returns the handler's index.
    static int pushCall(lua_State* L, const LuaProxy& handler);

    // An entry is replaced whole and never changed in place, so a call keeps its own handler
    // alive while it runs; null: declared without a handler.
    std::map<std::string, std::shared_ptr<const LuaProxy>, std::less<>> proxys_;
};

}  // namespace quillmoor
