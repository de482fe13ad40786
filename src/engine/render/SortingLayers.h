#pragma once
// The named sorting layers of 2-D renderers (sprites, lines, trails, particles), drawn in the
// order of the list: a renderer on a later layer draws over one on an earlier layer whatever
// their order in layer. "Terrain" comes before "Default", so terrain lies under everything else;
// settings add layers after these. Ids are stable for the process; main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    static constexpr int kDefaultId = 0;
    static constexpr int kTerrainId = 1;

    // The id of a layer name, or -1 when there is none.
    static int idOf(std::string_view name);
    // Empty for an unknown id.
    static std::string_view nameOf(int id);
    // Position in the drawing order (0 is drawn first); unknown ids sort as "Default".
    static int orderOf(int id);
    // Adds a layer at the end of the order (its id when it is already there).
    static int add(std::string name);
    // Every layer, in drawing order.
    static std::vector<std::string> names();

private:
    struct Layer {
        std::string name;
        int id;
    };
    static std::vector<Layer>& layers();  // in drawing order
};

}  // namespace engine
