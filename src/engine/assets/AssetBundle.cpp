/*
 * Loads zip bundles on a background job and serves their entries as assets on the main thread. The
 * job fills a shared State and sets done last; the request then turns the archive into a bundle
 * once and adds it to the process-wide list, which holds it until unload. Loading an asset goes
 * from a lookup name to a full entry name, then through the loader for its extension to a cache
 * keyed by that full name.
 */
#include "engine/assets/AssetBundle.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/base/BackgroundJobs.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace engine {

// Shared by the request and the job, so the job can still finish and write here after its request
// has been dropped.
struct AssetBundleRequest::State {
    std::atomic<bool> done{false};
    // Written by the worker before done, read after it.
    std::unique_ptr<BundleArchive> archive;
    std::string error;
};

namespace {

BundleLimits& currentLimits() {
    static BundleLimits limits;
    return limits;
}

std::vector<std::shared_ptr<AssetBundle>>& loadedList() {
    static std::vector<std::shared_ptr<AssetBundle>> bundles;
    return bundles;
}

}  // namespace

BundleLimits AssetBundle::limits() { return currentLimits(); }
void AssetBundle::setLimits(const BundleLimits& limits) { currentLimits() = limits; }

// The limits are copied when the load is requested, so a later setLimits leaves a load in progress
// as it was.
std::shared_ptr<AssetBundleRequest> AssetBundle::loadFromFileAsync(std::string path) {
    auto state = std::make_shared<AssetBundleRequest::State>();
    auto request = std::make_shared<AssetBundleRequest>(path, state);
    BackgroundJobs::shared().post([state, path, limits = currentLimits()] {
        // A std::exception thrown while reading ends as error text, and the job still goes on to
        // set done, so pollers see the load finish.
        try {
            // A file beyond the limit is refused before it is read.
            state->error = files::exists(path) ? archiveSizeError(files::fileSize(path), limits) : "";
            if (state->error.empty())
                state->archive = BundleArchive::open(files::readBytes(path), limits, state->error);
        } catch (const std::exception& e) {
            state->archive.reset();
            state->error = e.what();
        }
        if (!state->archive) log::error("asset bundle {}: {}", path, state->error);
        // This must stay the last write: the release store pairs with the acquire load in isDone,
        // which makes the plain archive and error members visible to the reader.
        state->done.store(true, std::memory_order_release);
    });
    return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::loadedBundles() { return loadedList(); }

AssetBundle::AssetBundle(std::string path, std::unique_ptr<BundleArchive> archive)
    : Object(std::string(files::fileNameOf(path))), path_(std::move(path)), archive_(std::move(archive)) {
    // "ui/Panel.template" gets the aliases "ui/Panel", "Panel.template" and "Panel". The set
    // matters for a top-level "Panel.txt", where two of the three forms are "Panel": added twice,
    // the alias would look ambiguous to resolve.
    for (const BundleEntry& entry : archive_->entries()) {
        std::string_view name = entry.name;
        std::set<std::string_view> shortNames{files::withoutExtension(name), files::fileNameOf(name),
                                              files::withoutExtension(files::fileNameOf(name))};
        shortNames.erase(name);
        for (auto shortName : shortNames) aliases_.emplace(std::string(shortName), entry.name);
        entries_.emplace(entry.name, &entry);
    }
}

std::vector<std::string> AssetBundle::assetNames() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (auto& [name, entry] : entries_) names.push_back(name);
    return names;
}

// A full entry name wins over any alias. The result points at a key of entries_, so it is valid
// only until unload clears that map.
const std::string* AssetBundle::resolve(std::string_view name, std::string* reason) const {
    if (auto it = entries_.find(name); it != entries_.end()) return &it->first;
    auto [first, last] = aliases_.equal_range(name);
    if (first == last) {
        if (reason)
            *reason =
                isDestroyed() ? "the bundle is unloaded" : "no asset named \"" + std::string(name) + "\"";
        return nullptr;
    }
    // Two or more aliases match, as "Panel" does with both "ui/Panel.template" and "ui/Panel.txt";
    // listing them lets the caller pick a full name.
    if (std::next(first) != last) {
        if (reason) {
            *reason = "\"" + std::string(name) + "\" names several assets:";
            for (auto it = first; it != last; ++it) *reason += " " + it->second;
        }
        return nullptr;
    }
    // This find always succeeds, because an alias is added together with its entry and unload
    // clears both maps.
    return &entries_.find(first->second)->first;
}

bool AssetBundle::contains(std::string_view name) const { return resolve(name, nullptr) != nullptr; }

namespace {
AssetBundle* currentBundle = nullptr;
}  // namespace

AssetBundle* AssetBundle::current() { return currentBundle; }

// Keeping the previous pointer lets scopes nest: when an inner load ends, the outer bundle is
// current again.
AssetBundle::CurrentScope::CurrentScope(AssetBundle* bundle) : previous_(currentBundle) { currentBundle = bundle; }

AssetBundle::CurrentScope::~CurrentScope() { currentBundle = previous_; }

// After unload the maps are empty, so resolve fails here and the released archive_ is never
// reached.
std::shared_ptr<Object> AssetBundle::loadAsset(std::string_view name, std::string_view typeName) {
    std::string reason;
    const std::string* entry = resolve(name, &reason);
    if (!entry) {
        log::warn("asset bundle {}: {}", path_, reason);
        return nullptr;
    }
    const AssetLoader* loader = AssetLoaders::forEntry(*entry);
    if (!loader) {
        log::warn("asset bundle {}: no loader for the type of \"{}\"", path_, *entry);
        return nullptr;
    }
    // Tested before the cache and the read, so a type mismatch costs no decompression.
    if (!typeName.empty() && typeName != loader->typeName) return nullptr;
    if (auto it = loaded_.find(*entry); it != loaded_.end()) return it->second;
    std::optional<std::string> bytes = archive_->read(*entries_.find(*entry)->second, reason);
    if (!bytes) {
        log::error("asset bundle {}: {}", path_, reason);
        return nullptr;
    }
    std::shared_ptr<Object> asset;
    try {
        // The scope covers just the factory call and is also undone when the factory throws.
        CurrentScope scope(this);
        AssetSource source{*entry, [this](std::string_view other, std::string& error) -> std::optional<std::string> {
                               auto it = entries_.find(other);
                               if (it == entries_.end()) {
                                   error = "no entry \"" + std::string(other) + "\" in the bundle";
                                   return std::nullopt;
                               }
                               return archive_->read(*it->second, error);
                           }};
        const std::string assetName(files::withoutExtension(files::fileNameOf(*entry)));
        asset = loader->factory(assetName, std::move(*bytes), source);
    } catch (const std::exception& e) {
        log::error("asset bundle {}: cannot load \"{}\": {}", path_, *entry, e.what());
        return nullptr;
    }
    if (!asset) {
        log::error("asset bundle {}: cannot load \"{}\"", path_, *entry);
        return nullptr;
    }
    // Only successes are cached, so a failed load is tried again on the next call. The full entry
    // name as key makes every alias give the same object.
    loaded_.emplace(*entry, asset);
    return asset;
}

std::vector<std::shared_ptr<Object>> AssetBundle::loadAllAssets(std::string_view typeName) {
    std::vector<std::shared_ptr<Object>> assets;
    for (auto& [name, entry] : entries_) {
        const AssetLoader* loader = AssetLoaders::forEntry(name);
        if (!loader || (!typeName.empty() && typeName != loader->typeName)) continue;
        // The name is already a full entry name. An asset that fails to load is logged by
        // loadAsset and left out of the result.
        if (auto asset = loadAsset(name)) assets.push_back(std::move(asset));
    }
    return assets;
}

void AssetBundle::unload() {
    if (isDestroyed()) return;
    entries_.clear();
    aliases_.clear();
    loaded_.clear();
    archive_.reset();
    markDestroyed();
    // The list may hold the last reference to this bundle, so the erase comes last and no member
    // may be touched after it.
    auto& bundles = loadedList();
    bundles.erase(std::remove_if(bundles.begin(), bundles.end(), [this](auto& b) { return b.get() == this; }),
                  bundles.end());
}

AssetBundleRequest::AssetBundleRequest(std::string path, std::shared_ptr<State> state)
    : path_(std::move(path)), state_(std::move(state)) {}

bool AssetBundleRequest::isDone() const { return state_->done.load(std::memory_order_acquire); }

// The first call after done creates the bundle, and only then does it appear in loadedBundles.
// Later calls give the same object.
std::shared_ptr<AssetBundle> AssetBundleRequest::bundle() {
    if (!isDone()) return nullptr;
    if (!taken_) {
        taken_ = true;
        if (state_->archive) {
            bundle_ = std::make_shared<AssetBundle>(path_, std::move(state_->archive));
            loadedList().push_back(bundle_);
        }
    }
    // An unloaded bundle is gone for everyone, this request included.
    return bundle_ && !bundle_->isDestroyed() ? bundle_ : nullptr;
}

// Before done the worker may still be writing the text, so a static empty string is returned by
// reference instead.
const std::string& AssetBundleRequest::error() const {
    static const std::string none;
    return isDone() ? state_->error : none;
}

}  // namespace engine
