#pragma once
// What the audio library adds to the process-wide tables: ".wav" and ".ogg" bundle entries load
// as AudioClip assets, and AudioSource and AudioListener are component types with their fields
// for object templates (the source's clip by its bundle name, "clip").
namespace engine {

// Once; later calls do nothing. The audio system and the script bindings call it.
void registerAudioTypes();

}  // namespace engine
