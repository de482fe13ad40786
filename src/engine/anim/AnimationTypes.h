#pragma once
// Registers Animator and Animation with their template fields, and the bundle loaders of clips
// and controllers; once per process.
namespace engine {
void registerAnimationTypes();
}
