#pragma once
// What scripts see of the behaviour-tree runtime: its agent base, Engine.Agent, the base of
// every agent component (it shows which tree file the agent runs, if any).
namespace engine {

class BindingRegistry;
class LuaState;

void registerAgent(LuaState& lua);
void addBtBindings(BindingRegistry& registry);

}  // namespace engine
