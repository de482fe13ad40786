#pragma once
// Clips (".anim") and animator controllers (".controller") as assets of bundles, and how the
// animation components find them by name: by default in the bundles that are loaded, the first
// bundle that holds the name winning. A name "ENTRY#CLIP" is the clip CLIP inside the asset ENTRY
// (a model's animation, "Hero.glb#Walk"). A malformed entry is refused by its bundle with a log
// line naming the entry and the reason, and loads as nothing.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class AnimationAssets {
public:
    // Registers the two loaders with the bundles' loaders; once per process.
    static void registerLoaders();

    using ClipFinder = std::function<std::shared_ptr<AnimationClip>(const std::string& name)>;
    using ControllerFinder = std::function<std::shared_ptr<AnimatorController>(const std::string& name)>;
    // Replaceable (tests, other content sources); null results are logged by the caller.
    static ClipFinder& clipFinder();
    static ControllerFinder& controllerFinder();
};

}  // namespace engine
