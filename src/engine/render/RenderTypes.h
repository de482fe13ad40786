#pragma once
// The 3-D renderer's component types and their template fields in the component registry.
namespace engine {

// Registers them (once; later calls do nothing).
void registerRenderTypes();

}  // namespace engine
