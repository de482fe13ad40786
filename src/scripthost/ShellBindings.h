#pragma once
// The script binding surface in its fixed order: the bridge's own classes, the shell's classes
// in the order of the surface table, the engine types, then the types bound on first use.
namespace engine {
class BindingRegistry;
}

namespace quillmoor {
engine::BindingRegistry& shellBindings();
}
