/*
 * Keeps one process-wide list in which a layer's position is its drawing order and its id is just
 * a handle. "Terrain" has id 1 at position 0 and "Default" id 0 at position 1, so drawing order
 * must be compared through orderOf().
 */
#include "engine/render/SortingLayers.h"

namespace engine {

std::vector<SortingLayers::Layer>& SortingLayers::layers() {
    static std::vector<Layer> list{{"Terrain", kTerrainId}, {"Default", kDefaultId}};
    return list;
}

int SortingLayers::idOf(std::string_view name) {
    for (const Layer& l : layers())
        if (l.name == name) return l.id;
    return -1;
}

// The view points into the list, so it should not be kept across add(), which may move the
// strings.
std::string_view SortingLayers::nameOf(int id) {
    for (const Layer& l : layers())
        if (l.id == id) return l.name;
    return {};
}

int SortingLayers::orderOf(int id) {
    const auto& list = layers();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return static_cast<int>(i);
    // Ends after one more call, since "Default" is in the list from the start and nothing removes
    // layers.
    return orderOf(kDefaultId);
}

int SortingLayers::add(std::string name) {
    if (int id = idOf(name); id >= 0) return id;
    // Ids 0 and 1 are taken, so the size is the next free id: the first layer added gets 2.
    int id = static_cast<int>(layers().size());
    layers().push_back({std::move(name), id});
    return id;
}

std::vector<std::string> SortingLayers::names() {
    std::vector<std::string> out;
    for (const Layer& l : layers()) out.push_back(l.name);
    return out;
}

}  // namespace engine
