/*
 * Turns paths relative to one folder into loaded assets and keeps each result, so that a second
 * request gives the same object. load() and loadAll() both check the path, settle which files are
 * meant and pass them to loadFile(), which picks the loader by extension, looks in loaded_ and
 * otherwise reads the file and runs the loader's factory. A path that leaves the folder throws to
 * the caller, while an exception from reading or decoding is logged and becomes null.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <filesystem>
#include <stdexcept>

namespace engine {
namespace {

// The path as given, once it is known not to leave the folder.
std::string checkedPath(std::string_view path, const char* caller) {
    const bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\');
    bool climbs = false;
    // Whole path parts are compared, so "a/../b" is refused although it would end inside the
    // folder, while a name such as "a..b" passes.
    for (const auto& part : std::filesystem::path(std::string(path))) climbs = climbs || part == "..";
    if (absolute || climbs || path.find('\\') != std::string_view::npos)
        throw std::invalid_argument(std::string("Resources.") + caller + ": \"" + std::string(path) +
                                    "\" leaves the resources folder");
    return std::string(path);
}

}  // namespace

Resources::Resources(std::string folder) { setFolder(std::move(folder)); }

void Resources::setFolder(std::string folder) {
    folder_ = std::move(folder);
    // An empty folder stays empty: with "/" added, every relative path would turn into one from
    // the file system's root.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::shared_ptr<Object> Resources::load(std::string_view path, std::string_view typeName) const {
    std::string relative = checkedPath(path, "load");
    if (!files::isFile(folder_ + relative)) {
        // Without its extension: the one file of that name in its folder (of the type asked for).
        const std::string_view name = files::fileNameOf(relative);
        // For "ui/icon" the parent is "ui/" and for "icon" it is empty, so parent + fileName is
        // again relative to the folder. name views relative, which must stay unchanged until the
        // search is over.
        const std::string parent = relative.substr(0, relative.size() - name.size());
        std::vector<std::string> matches;
        if (files::isDirectory(folder_ + parent)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder_ + parent)) {
                const std::string fileName = entry.path().filename().string();
                if (!entry.is_regular_file() || files::withoutExtension(fileName) != name) continue;
                const AssetLoader* loader = AssetLoaders::forEntry(fileName);
                // With a type given, files of other types do not count, so "icon.png" and
                // "icon.wav" can share a name. Without one, even a file that has no loader counts
                // and can make the name ambiguous.
                if (!typeName.empty() && (!loader || loader->typeName != typeName)) continue;
                matches.push_back(parent + fileName);
            }
        }
        if (matches.size() != 1) {
            if (matches.empty())
                log::warn("resources: no file \"{}\" in {}", relative, folder_);
            else
                log::warn("resources: \"{}\" names several files in {}", relative, folder_);
            return nullptr;
        }
        relative = matches.front();
    }
    return loadFile(relative, typeName);
}

std::vector<std::shared_ptr<Object>> Resources::loadAll(std::string_view folder, std::string_view typeName) const {
    std::string relative = checkedPath(folder, "loadAll");
    if (!relative.empty() && relative.back() != '/') relative += '/';
    std::vector<std::shared_ptr<Object>> assets;
    if (!files::isDirectory(folder_ + relative)) return assets;
    for (const std::string& file : files::listFilesRecursive(folder_ + relative)) {
        // Checked here although loadFile() checks again, because loadFile() would log a warning
        // for each file without a loader.
        const AssetLoader* loader = AssetLoaders::forEntry(file);
        if (!loader || (!typeName.empty() && loader->typeName != typeName)) continue;
        if (auto asset = loadFile(relative + file, typeName)) assets.push_back(std::move(asset));
    }
    return assets;
}

std::shared_ptr<Object> Resources::loadFile(const std::string& relative, std::string_view typeName) const {
    const AssetLoader* loader = AssetLoaders::forEntry(relative);
    if (!loader) {
        log::warn("resources: no loader for the type of \"{}\"", relative);
        return nullptr;
    }
    // Tested before the lookup and the read, so that a wrong type costs no file access.
    if (!typeName.empty() && typeName != loader->typeName) return nullptr;
    const std::string path = folder_ + relative;
    // The key includes the folder, so after setFolder() the same relative path does not find the
    // asset of the earlier folder.
    if (auto found = loaded_.find(path); found != loaded_.end()) return found->second;
    // A model's buffers and images are the files beside it, held to the same folder.
    AssetSource source{relative, [this](std::string_view entryName, std::string& error) -> std::optional<std::string> {
                           // A refused path throws just as a failed read may; both reach the
                           // factory as an error text instead of an exception.
                           try {
                               return files::readBytes(folder_ + checkedPath(entryName, "load"));
                           } catch (const std::exception& e) {
                               error = e.what();
                               return std::nullopt;
                           }
                       }};
    try {
        std::shared_ptr<Object> asset =
            loader->factory(std::string(files::withoutExtension(files::fileNameOf(relative))), files::readBytes(path), source);
        // A failure is not kept, so the next call for this file reads it and logs again.
        if (!asset)
            log::error("resources: cannot load \"{}\"", relative);
        else
            loaded_.emplace(path, asset);
        return asset;
    } catch (const std::exception& e) {
        log::error("resources: cannot load \"{}\": {}", relative, e.what());
        return nullptr;
    }
}

}  // namespace engine
