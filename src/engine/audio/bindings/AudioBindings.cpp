/*
 * Hooks sound into the script registry in two separate bindings, one for clips and one that brings
 * in AudioSource and AudioListener together.
 */
#include "engine/audio/bindings/AudioBindings.h"

#include "engine/audio/AudioAssets.h"
#include "engine/lua/BindingRegistry.h"

namespace engine {

void addAudioBindings(BindingRegistry& registry) {
    registerAudioTypes();
    registry.addOnFirstUse("Engine.AudioClip", {"Engine.AudioClip"}, registerAudioClips);
    registry.addOnFirstUse("Engine.AudioSource, AudioListener", {"Engine.AudioSource", "Engine.AudioListener"},
                           registerAudioSources);
}

}  // namespace engine
