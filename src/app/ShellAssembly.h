#pragma once
// The shell put together above its subsystems: the script bindings in the order that scripts
// observe, and the start of the script host with the subsystems wired to it.
#include "engine/lua/ApiReference.h"

#include <string>

namespace engine {
class BindingRegistry;
}

namespace quillmoor {

// The bridge's own classes, the shell's classes, the engine types, then the types bound on
// first use.
engine::BindingRegistry& shellBindings();

// Gives the network manager and the panels their way to the scripts (the state holding the
// message handler, the main table's connection callbacks, the click sound), then starts the
// script host with the shell's bindings over the script directory. The host's start errors
// reach the caller.
void startScriptHost();
// The same without running the entry file: the state for tests of the scripts.
void openScriptHost();

// The whole script surface of the shell, every class bound (those waiting for their first use
// too), written in `format`.
std::string shellApiReference(engine::ApiFormat format);

}  // namespace quillmoor
