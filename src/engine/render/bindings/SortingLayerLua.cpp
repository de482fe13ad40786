// The sorting layers for scripts: ids and names, and the layers in drawing order.
#include "engine/lua/ClassBinder.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/bindings/RenderBindings.h"

#include <string>
#include <vector>

namespace engine {
namespace {

// One layer as scripts read it: its id, name and place in the drawing order.
struct SortingLayer {
    int id = 0;
    std::string name;
    int value = 0;
};

std::vector<SortingLayer> allLayers() {
    std::vector<SortingLayer> out;
    for (const std::string& name : SortingLayers::names()) {
        const int id = SortingLayers::idOf(name);
        out.push_back({id, name, SortingLayers::orderOf(id)});
    }
    return out;
}

}  // namespace

void registerSortingLayers(LuaState& lua) {
    ClassBinder<SortingLayer>(lua, "SortingLayer", "Engine")
        .property("id", &SortingLayer::id)
        .property("name", &SortingLayer::name)
        .property("value", &SortingLayer::value)
        // -1 for a name that is no layer's.
        .staticFunction("NameToID", [](const std::string& name) { return SortingLayers::idOf(name); }, {"name"})
        // "" for an id that is no layer's.
        .staticFunction("IDToName", [](int id) { return std::string(SortingLayers::nameOf(id)); }, {"id"})
        .staticFunction("GetLayerValueFromID", [](int id) { return SortingLayers::orderOf(id); }, {"id"})
        .staticProperty("layers", [] { return allLayers(); });
}

}  // namespace engine
