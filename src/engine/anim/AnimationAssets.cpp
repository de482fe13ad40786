/*
 * Turns bundle entries into clips and controllers, and finds them again by name. The loaders added
 * by registerLoaders parse an entry's bytes as JSON and throw with the parser's reason when that
 * fails. The default finders walk the loaded bundles and return the first asset of the wanted
 * type. Both finders sit in function-local statics handed out by reference, so assigning to one
 * changes every later lookup in the process.
 */
#include "engine/anim/AnimationAssets.h"

#include "engine/anim/AnimationClipLibrary.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetLoaders.h"

#include <stdexcept>

namespace engine {

void AnimationAssets::registerLoaders() {
    static bool done = false;
    // The flag is set before the loaders are added, so later calls add nothing.
    if (done) return;
    done = true;
    AssetLoaders::add(".anim", "AnimationClip", [](const std::string& name, std::string bytes) -> std::shared_ptr<Object> {
        std::string error;
        auto clip = AnimationClip::fromJson(bytes, name, error);
        if (!clip) throw std::runtime_error("not an animation clip: " + error);
        return clip;
    });
    AssetLoaders::add(".controller", "AnimatorController",
                      [](const std::string& name, std::string bytes) -> std::shared_ptr<Object> {
                          std::string error;
                          auto controller = AnimatorController::fromJson(bytes, name, error);
                          if (!controller) throw std::runtime_error("not an animator controller: " + error);
                          return controller;
                      });
}

namespace {

template <class T>
std::shared_ptr<T> findInBundles(const std::string& name, std::string_view typeName) {
    // A bundle that lists the name but yields null or another type does not end the search; the
    // next bundle is tried.
    for (const auto& bundle : AssetBundle::loadedBundles())
        if (bundle->contains(name))
            if (auto asset = std::dynamic_pointer_cast<T>(bundle->loadAsset(name, typeName))) return asset;
    return nullptr;
}

// A clip inside another asset: the entry before the first "#", the clip's own name after it.
std::shared_ptr<AnimationClip> findInLibraries(std::string_view entry, std::string_view clip) {
    for (const auto& bundle : AssetBundle::loadedBundles())
        if (bundle->contains(entry))
            if (auto* library = dynamic_cast<const AnimationClipLibrary*>(bundle->loadAsset(entry).get()))
                if (auto found = library->findClip(clip)) return found;
    return nullptr;
}

}  // namespace

AnimationAssets::ClipFinder& AnimationAssets::clipFinder() {
    static ClipFinder finder = [](const std::string& name) {
        // Only the first "#" splits the name: "Hero.glb#Walk#2" looks in entry "Hero.glb" for clip
        // "Walk#2".
        if (size_t hash = name.find('#'); hash != std::string::npos)
            return findInLibraries(std::string_view(name).substr(0, hash), std::string_view(name).substr(hash + 1));
        return findInBundles<AnimationClip>(name, "AnimationClip");
    };
    return finder;
}

AnimationAssets::ControllerFinder& AnimationAssets::controllerFinder() {
    static ControllerFinder finder = [](const std::string& name) {
        return findInBundles<AnimatorController>(name, "AnimatorController");
    };
    return finder;
}

}  // namespace engine
