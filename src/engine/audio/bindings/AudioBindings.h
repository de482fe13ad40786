#pragma once
// What scripts see of sound, under the module table "Engine". Each register function binds one
// family of types into a state; addAudioBindings adds them to a registry, each waiting for its
// first use.
namespace engine {

class BindingRegistry;
class LuaState;

void registerAudioClips(LuaState& lua);    // AudioClip
void registerAudioSources(LuaState& lua);  // AudioSource, AudioListener

// Also registers the audio component types and clip loaders, so that scripts and templates can
// add sources by name before using any of their classes.
void addAudioBindings(BindingRegistry& registry);

}  // namespace engine
