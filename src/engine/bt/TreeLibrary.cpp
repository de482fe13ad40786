/*
 * Turns a tree name into a parsed tree that agents share. The name becomes a path, the path and
 * agent type are looked up among the loaded trees, and only a miss goes on to read the file and
 * parse it with readTree. Every failure on the way logs one error and returns null before anything
 * is stored.
 */
#include "engine/bt/TreeLibrary.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/bt/TreeReader.h"

namespace engine::bt {

TreeLibrary& TreeLibrary::shared() {
    static TreeLibrary library;
    return library;
}

std::string TreeLibrary::pathOf(std::string_view name) const {
    constexpr std::string_view kExtension = ".xml";
    std::string path = folder_;
    // The separator is added only after a non-empty folder, so an empty one keeps the path
    // relative. Folder "ai" and name "guard" give "ai/guard.xml".
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    if (!name.ends_with(kExtension)) path += kExtension;
    return path;
}

std::shared_ptr<const BehaviorTree> TreeLibrary::load(std::string_view name, const AgentType& type) {
    if (name.empty()) {
        log::error("behaviour tree in {}: no tree name given", folder_);
        return nullptr;
    }
    std::string path = pathOf(name);
    // The type is keyed by its address, so the same file loaded for two types gives two trees,
    // each resolved against its own type.
    auto key = std::make_pair(path, &type);
    if (auto it = trees_.find(key); it != trees_.end()) return it->second;
    if (!files::isFile(path)) {
        log::error("behaviour tree {}: no such file", path);
        return nullptr;
    }
    std::string text;
    try {
        text = files::readText(path);
    } catch (const FileError& e) {
        log::error("behaviour tree {}: {}", path, e.what());
        return nullptr;
    }
    TreeReadResult result = readTree(text, path, type);
    if (!result.tree) {
        log::error("behaviour tree {}:{}: {}", path, result.line, result.error);
        return nullptr;
    }
    trees_.emplace(std::move(key), result.tree);
    return result.tree;
}

}  // namespace engine::bt
