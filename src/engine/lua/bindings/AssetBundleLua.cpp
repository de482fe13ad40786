// Asset bundles for scripts: Engine.AsyncOperation, Engine.AssetBundle, Engine.AssetBundleRequest
// and the assets they hold: Engine.TextAsset, Engine.ObjectTemplate and a bundle set's
// Engine.AssetBundleManifest.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/AsyncOperation.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/scene/Engine.h"

#include <optional>

namespace engine {

// AsyncOperation is bound before AssetBundleRequest, which names it as its base. Object, the base
// of the other classes here, is not bound in this function: its step is registerSceneTypes.
void registerAssetTypes(LuaState& lua) {
    ClassBinder<AsyncOperation>(lua, "AsyncOperation", "Engine")
        .property("isDone", &AsyncOperation::isDone)
        .property("progress", &AsyncOperation::progress);

    // A script polls the request itself, since isDone and progress come from the AsyncOperation
    // base. The assetBundle getter asks isDone before it touches bundle(), so it can be read at
    // any time while the load runs.
    ClassBinder<AssetBundleRequest>(lua, "AssetBundleRequest", "Engine")
        .base<AsyncOperation>()
        .property("path", [](AssetBundleRequest& r) { return r.path(); })
        // Null until done, and when the load failed.
        .property("assetBundle", [](AssetBundleRequest& r) { return r.isDone() ? r.bundle() : nullptr; })
        .property("error", [](AssetBundleRequest& r) { return r.error(); });

    ClassBinder<AssetBundle>(lua, "AssetBundle", "Engine")
        .base<Object>()
        .staticFunction("loadFromFileAsync", [](std::string path) { return AssetBundle::loadFromFileAsync(std::move(path)); }, {"path"})
        .property("path", [](AssetBundle& b) { return b.path(); })
        .function("assetNames", &AssetBundle::assetNames)
        .function("contains", &AssetBundle::contains, {"name"})
        .function("loadAsset", [](AssetBundle& b, std::string_view name, std::optional<std::string> typeName) {
            // A typeName left out reaches loadAsset as an empty string, so leaving it out and
            // passing "" are the same call.
            return b.loadAsset(name, typeName.value_or(std::string()));
        }, {"name", "typeName"})
        .function("loadAllAssets", [](AssetBundle& b, std::optional<std::string> typeName) {
            // As in loadAsset, a missing typeName is passed on as an empty string.
            return b.loadAllAssets(typeName.value_or(std::string()));
        }, {"typeName"})
        .function("unload", &AssetBundle::unload);

    ClassBinder<TextAsset>(lua, "TextAsset", "Engine")
        .base<Object>()
        .property("text", &TextAsset::text)
        .property("bytes", [](TextAsset& t) { return t.bytes(); });

    // Scripts know TemplateAsset as ObjectTemplate. The name given here must match
    // "Engine.ObjectTemplate" in addEngineBindings, where a first use of that name sets off this
    // whole function.
    ClassBinder<TemplateAsset>(lua, "ObjectTemplate", "Engine")
        .base<Object>()
        .function("instantiate", [](TemplateAsset& t, Transform* parent) {
            // The scene is looked up at each call, so instances go into the engine running at that
            // moment. With none running, runningEngine throws and nothing is instantiated.
            return t.instantiate(bindings::runningEngine().scene(), parent);
        }, {"parent"});

    // From a bundle entry (loadAsset) or a file; nil, with a log line, when malformed.
    ClassBinder<AssetBundleManifest>(lua, "AssetBundleManifest", "Engine")
        .base<Object>()
        .staticFunction("loadFromFile", [](const std::string& path) { return AssetBundleManifest::loadFromFile(path); },
                        {"path"})
        .function("getAllAssetBundles", &AssetBundleManifest::allAssetBundles)
        .function("getAllDependencies", &AssetBundleManifest::allDependencies, {"assetBundleName"})
        .function("getDirectDependencies", &AssetBundleManifest::directDependencies, {"assetBundleName"})
        .function("getAssetBundleHash", &AssetBundleManifest::assetBundleHash, {"assetBundleName"});
}

}  // namespace engine
