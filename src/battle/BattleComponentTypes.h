#pragma once
// Registers the battle scene's unit, trap, effect and monster components with the component registry,
// with their fields in order, so that battle object templates can hold them. Idempotent;
// registers the engine's render, UI and physics types first.
//
// Fields that hold lists of components or records (the particle systems, mesh filters and
// renderers found at start, the lightmap records), Lua references and materials are not
// template fields: components fill them when they run.
namespace quillmoor {

void registerBattleComponentTypes();

}  // namespace quillmoor
