/*
 * Turns a JSON listing into a map from bundle name to hash and dependencies, and answers queries
 * from that map. Parsing checks each entry, then that every dependency is listed, then that there
 * are no cycles, and makes the object only when all of this holds. The dependency walk relies on
 * those checks: it looks names up without testing the result and recurses without a cycle guard of
 * its own. Loading from a file adds a cache keyed by path.
 */
#include "engine/assets/AssetBundleManifest.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <functional>
#include <set>

namespace engine {
namespace {

using Bundles = std::map<std::string, AssetBundleManifest::Bundle, std::less<>>;

// Accepts digits of either case; parse lowers them afterwards, so stored hashes compare equal
// however they were written.
bool isHash(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Depth first; `onPath` holds the bundles being visited, so meeting one again is a cycle.
bool findCycle(const Bundles& bundles, const std::string& name, std::set<std::string>& onPath,
               std::set<std::string>& done, std::string& error) {
    // A finished bundle is skipped, so each is walked once and a shared dependency is no cycle.
    // With a -> b -> a, the walk puts a and b in onPath, meets a again, fails to insert it and
    // reports a.
    if (done.count(name)) return false;
    if (!onPath.insert(name).second) {
        error = "the dependencies of \"" + name + "\" lead back to it";
        return true;
    }
    // The find result is used untested, so parse must have checked that every dependency is listed
    // before calling this.
    for (const std::string& dependency : bundles.find(name)->second.dependencies)
        if (findCycle(bundles, dependency, onPath, done, error)) return true;
    // Leaving the path is what separates "seen on another branch" from "leads back to itself".
    onPath.erase(name);
    done.insert(name);
    return false;
}

}  // namespace

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::parse(std::string name, std::string_view json,
                                                                std::string& error) {
    // With exceptions turned off by the last argument, bad text gives a discarded value, tested
    // next.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded()) {
        error = "not JSON";
        return nullptr;
    }
    if (!root.is_object() || !root.contains("bundles") || !root["bundles"].is_object()) {
        error = "no \"bundles\" object";
        return nullptr;
    }
    Bundles bundles;
    for (const auto& [bundleName, entry] : root["bundles"].items()) {
        const std::string where = "bundle \"" + bundleName + "\": ";
        if (bundleName.empty()) {
            error = "a bundle without a name";
            return nullptr;
        }
        if (!entry.is_object() || !entry.contains("hash") || !entry["hash"].is_string() ||
            !isHash(entry["hash"].get<std::string>())) {
            error = where + "\"hash\" must be 32 hex digits";
            return nullptr;
        }
        Bundle bundle;
        for (char c : entry["hash"].get<std::string>()) bundle.hash += static_cast<char>(std::tolower(c));
        if (entry.contains("dependencies")) {
            const nlohmann::json& dependencies = entry["dependencies"];
            if (!dependencies.is_array()) {
                error = where + "\"dependencies\" must be an array of bundle names";
                return nullptr;
            }
            for (const nlohmann::json& dependency : dependencies) {
                if (!dependency.is_string()) {
                    error = where + "\"dependencies\" must be an array of bundle names";
                    return nullptr;
                }
                bundle.dependencies.push_back(dependency.get<std::string>());
            }
        }
        bundles.emplace(bundleName, std::move(bundle));
    }
    // This needs a pass of its own, since a bundle may depend on one that comes later in the file.
    for (const auto& [bundleName, bundle] : bundles) {
        for (const std::string& dependency : bundle.dependencies) {
            if (!bundles.count(dependency)) {
                error = "bundle \"" + bundleName + "\" depends on \"" + dependency + "\", which is not listed";
                return nullptr;
            }
        }
    }
    // Each bundle serves as a starting point, because a cycle need not be reachable from the first
    // one; done is shared so that no part is walked twice.
    std::set<std::string> onPath, done;
    for (const auto& [bundleName, bundle] : bundles)
        if (findCycle(bundles, bundleName, onPath, done, error)) return nullptr;
    return std::make_shared<AssetBundleManifest>(std::move(name), std::move(bundles));
}

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::loadFromFile(const std::string& path) {
    // The key is the path as given, so two spellings of one file load separately. Failures are not
    // stored, so a refused file is read again on the next call.
    static std::map<std::string, std::shared_ptr<AssetBundleManifest>, std::less<>> loaded;
    if (auto found = loaded.find(path); found != loaded.end()) return found->second;
    std::string error;
    std::shared_ptr<AssetBundleManifest> manifest;
    // An exception from reading leaves the manifest null, so it takes the same logged path as a
    // parse error.
    try {
        manifest = parse(path, files::readText(path), error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!manifest)
        log::error("bundle manifest {} refused: {}", path, error);
    else
        loaded.emplace(path, manifest);
    return manifest;
}

std::vector<std::string> AssetBundleManifest::allAssetBundles() const {
    std::vector<std::string> names;
    for (const auto& [name, bundle] : bundles_) names.push_back(name);
    return names;
}

// An unknown bundle and one without dependencies both give an empty list, so the result alone does
// not tell them apart.
std::vector<std::string> AssetBundleManifest::directDependencies(std::string_view bundle) const {
    auto found = bundles_.find(bundle);
    return found == bundles_.end() ? std::vector<std::string>{} : found->second.dependencies;
}

// A dependency is added after its own dependencies. If app needs ui and audio, and both need
// shared, the walk adds shared, then ui, skips shared the second time and adds audio: shared, ui,
// audio. The bundle itself is not in the list.
std::vector<std::string> AssetBundleManifest::allDependencies(std::string_view bundle) const {
    auto found = bundles_.find(bundle);
    if (found == bundles_.end()) return {};
    std::vector<std::string> order;
    std::set<std::string, std::less<>> seen{found->first};
    // Parsing refused cycles, so this ends.
    std::function<void(const Bundle&)> visit = [&](const Bundle& b) {
        for (const std::string& dependency : b.dependencies) {
            if (!seen.insert(dependency).second) continue;
            visit(bundles_.find(dependency)->second);
            order.push_back(dependency);
        }
    };
    visit(found->second);
    return order;
}

std::string AssetBundleManifest::assetBundleHash(std::string_view bundle) const {
    auto found = bundles_.find(bundle);
    return found == bundles_.end() ? std::string{} : found->second.hash;
}

}  // namespace engine
