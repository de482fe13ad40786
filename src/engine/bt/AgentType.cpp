/*
 * Keeps the process-wide registry of agent types and looks up types, properties and methods by
 * exact name, giving null for unknown ones.
 */
#include "engine/bt/AgentType.h"

namespace engine::bt {
namespace {

// Built on first use, so registration works even during static initialization.
std::map<std::string, std::unique_ptr<AgentType>, std::less<>>& types() {
    static std::map<std::string, std::unique_ptr<AgentType>, std::less<>> all;
    return all;
}

}  // namespace

const PropertyInfo* AgentType::property(std::string_view name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : &it->second;
}

const MethodInfo* AgentType::method(std::string_view name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
}

const AgentType* AgentType::find(std::string_view name) {
    auto it = types().find(name);
    return it == types().end() ? nullptr : it->second.get();
}

AgentType& AgentType::create(std::string name) {
    auto& all = types();
    // Checked first because emplace would silently keep the old entry.
    if (all.count(name)) throw std::logic_error("agent type " + name + " registered twice");
    auto type = std::make_unique<AgentType>();
    type->name_ = name;
    // The map owns the type through a pointer, so this reference survives later registrations.
    return *all.emplace(std::move(name), std::move(type)).first->second;
}

}  // namespace engine::bt
