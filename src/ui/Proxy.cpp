/*
 * Keeps the map of named handlers that the invoke templates read: entry finds the handler, and
 * pushCall lays out the start of the script call.
 */
#include "ui/Proxy.h"

#include <stdexcept>

namespace quillmoor {

void Proxy::initProxy(const std::vector<std::string>& functionNames) {
    // try_emplace stores a null pointer for a new name and leaves an existing entry alone, so
    // declaring twice loses no handler.
    for (const std::string& name : functionNames) proxys_.try_emplace(name);
}

void Proxy::setProxy(engine::LuaTable self, const std::string& name, engine::LuaFunction function) {
    proxys_.insert_or_assign(name, std::make_shared<const LuaProxy>(LuaProxy{std::move(self), std::move(function), {}}));
}

void Proxy::setProxy(const std::string& name, std::function<void()> action) {
    proxys_.insert_or_assign(name, std::make_shared<const LuaProxy>(LuaProxy{{}, {}, std::move(action)}));
}

void Proxy::onDestroy() {
    proxys_.clear();
    EventSender::onDestroy();
}

std::shared_ptr<const Proxy::LuaProxy> Proxy::entry(std::string_view name) const {
    auto it = proxys_.find(name);
    // An undeclared name throws, while a declared one without a handler returns null, which
    // callers treat as nothing to do.
    if (it == proxys_.end())
        throw std::out_of_range("no callback named '" + std::string(name) + "' (declare it with initProxy first)");
    return it->second;
}

// The table is pushed as the first argument, which is why callers start their argument count at 2:
// table and data.
int Proxy::pushCall(lua_State* L, const LuaProxy& handler) {
    handler.function.pushTraceback(L);
    const int traceback = lua_gettop(L);
    handler.function.push(L);
    handler.table.push(L);
    return traceback;
}

}  // namespace quillmoor
