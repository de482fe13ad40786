#pragma once
// A bundle of named assets loaded from a zip file. loadFromFileAsync returns a request at once;
// the background worker reads the file and checks the archive's directory against the limits;
// the main thread polls isDone() and then takes the bundle. An entry is decompressed when its
// asset is first loaded, and only the asset keeps it. A loaded bundle stays alive (scripts hold
// it weakly) until unload().
//
// Asset names are the entry paths ("ui/Panel.template"). Lookups also accept the path without
// extension, the file name, and the file name without extension ("Panel"), when that names a
// single entry.
#include "engine/assets/BundleArchive.h"
#include "engine/base/AsyncOperation.h"
#include "engine/scene/Object.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetBundleRequest;

class AssetBundle : public Object {
public:
    // The limits every bundle loaded later is held to (a process-wide setting; main thread).
    static BundleLimits limits();
    static void setLimits(const BundleLimits& limits);

    static std::shared_ptr<AssetBundleRequest> loadFromFileAsync(std::string path);
    // Bundles loaded and not unloaded, in load order.
    static std::vector<std::shared_ptr<AssetBundle>> loadedBundles();

    const std::string& path() const { return path_; }
    std::vector<std::string> assetNames() const;  // sorted
    bool contains(std::string_view name) const;

    // The asset of that name, made by the loader for its extension; the same object on every
    // call. Null (and a warning) for an unknown or ambiguous name or an entry without a loader;
    // null without a warning when typeName is given and the loader makes another type.
    std::shared_ptr<Object> loadAsset(std::string_view name, std::string_view typeName = {});
    template <class T>
    std::shared_ptr<T> loadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(loadAsset(name));
    }
    // The bundle whose asset is being made, or whose template is being instantiated, now (null
    // at other times): loaders find the names that asset or template refers to in it.
    static AssetBundle* current();
    class CurrentScope {
    public:
        explicit CurrentScope(AssetBundle* bundle);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        AssetBundle* previous_;
    };

    // Every entry that has a loader (of typeName, when given), in name order.
    std::vector<std::shared_ptr<Object>> loadAllAssets(std::string_view typeName = {});

    // Drops the contents and the cached assets and marks the bundle destroyed. Assets already
    // handed out stay usable by whoever holds them.
    void unload();

    // Made by the load request on the main thread.
    AssetBundle(std::string path, std::unique_ptr<BundleArchive> archive);

private:
    // The full entry name for a lookup name, or null with reason set.
    const std::string* resolve(std::string_view name, std::string* reason) const;

    std::string path_;
    std::unique_ptr<BundleArchive> archive_;
    std::map<std::string, const BundleEntry*, std::less<>> entries_;  // entry name -> its place in archive_
    std::multimap<std::string, std::string, std::less<>> aliases_;  // short name -> entry name
    std::map<std::string, std::shared_ptr<Object>, std::less<>> loaded_;
};

class AssetBundleRequest : public AsyncOperation {
public:
    bool isDone() const override;
    float progress() const override { return isDone() ? 1.0f : 0.0f; }
    const std::string& path() const { return path_; }

    // Main thread, once done: the bundle, or null when the load failed.
    std::shared_ptr<AssetBundle> bundle();
    // Why the load failed; empty while running and on success.
    const std::string& error() const;

    struct State;
    AssetBundleRequest(std::string path, std::shared_ptr<State> state);

private:
    std::string path_;
    std::shared_ptr<State> state_;
    std::shared_ptr<AssetBundle> bundle_;
    bool taken_ = false;
};

}  // namespace engine
