/*
 * Exposes Agent to Lua as a component class with two properties, hasTree and treeFile, neither
 * given a setter here.
 */
#include "engine/bt/bindings/BtBindings.h"

#include "engine/bt/Agent.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/ClassBinder.h"

namespace engine {

void registerAgent(LuaState& lua) {
    using bt::Agent;
    ClassBinder<Agent>(lua, "Agent", "Engine")
        .base<Component>()
        .componentClass()
        .property("hasTree", &Agent::hasTree)
        .property("treeFile", [](const Agent& a) { return a.treeFile(); });
}

// Hands registerAgent to the registry instead of calling it here.
void addBtBindings(BindingRegistry& registry) {
    registry.addOnFirstUse("Engine.Agent", {"Engine.Agent"}, registerAgent);
}

}  // namespace engine
