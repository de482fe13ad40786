#pragma once
// An asset that holds clips of its own, found by their names inside it: a model's animations.
// The animation components name such a clip as the asset's entry, "#" and the clip's name
// ("Hero.glb#Walk"; see AnimationAssets).
#include "engine/anim/AnimationClip.h"

#include <memory>
#include <string_view>

namespace engine {

class AnimationClipLibrary {
public:
    // The first clip of that name; null when there is none.
    virtual std::shared_ptr<AnimationClip> findClip(std::string_view name) const = 0;

protected:
    ~AnimationClipLibrary() = default;
};

}  // namespace engine
