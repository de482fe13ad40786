#pragma once
// Registers every UI component type with the component registry, with the fields templates
// may set. Idempotent; the UI system calls it when it is made.
namespace engine {

void registerUiTypes();

}  // namespace engine
