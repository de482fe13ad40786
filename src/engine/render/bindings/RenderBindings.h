#pragma once
// What scripts see of the 3-D renderer's types, under the module table "Engine". Each register
// function binds one family of types into a state; addRenderBindings adds them all to a
// registry, each waiting for its first use.
namespace engine {

class BindingRegistry;
class LuaState;

void registerMaterials(LuaState& lua);  // Material
void registerRenderers2d(LuaState& lua);  // SpriteRenderer, LineRenderer, TrailRenderer, TextMesh and their modes

void addRenderBindings(BindingRegistry& registry);

}  // namespace engine
