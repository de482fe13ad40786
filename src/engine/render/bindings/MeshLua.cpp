// Meshes for scripts (made in code, with Lua arrays of Vector3, Vector2 and Color for the
// streams and of 0-based vertex indices for the sub-meshes), the mesh filter that holds one, the
// renderer base with its materials, sorting and lightmap settings, the mesh renderer, and boxes.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/render/bindings/ScriptEnums.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// An empty type that gives the MeshTopology enumeration its own template argument.
struct TopologyNames {};

// A refused change raises the mesh's own reason as the script error.
void orThrow(bool done, const std::string& error) {
    // The error is taken by reference on purpose. Callers pass the string in the same call that
    // fills it, and a copy could be made before the mesh has written its reason.
    if (!done) throw std::invalid_argument(error);
}

// For the getters, which pass the index on to Mesh functions that have no error argument. With 2
// sub-meshes, 0 and 1 pass while -1 and 2 throw; a mesh without sub-meshes refuses every index,
// the default 0 included.
void checkSubMesh(const Mesh& m, int subMesh) {
    if (subMesh < 0 || subMesh >= m.subMeshCount())
        throw std::invalid_argument("no sub-mesh " + std::to_string(subMesh) + " (the mesh has " +
                                    std::to_string(m.subMeshCount()) + ")");
}

// The mesh stores Color32 while scripts work with Color, so a read builds a new list. Changing
// that list does not touch the mesh until it is assigned back.
std::vector<Color> colorsOf(const Mesh& m) {
    std::vector<Color> out;
    out.reserve(m.colors().size());
    for (Color32 c : m.colors()) out.push_back(c.toColor());
    return out;
}

// The triangles of every sub-mesh drawn as triangles, one after another.
std::vector<uint32_t> allTriangles(const Mesh& m) {
    // With sub-meshes {0,1,2} as triangles, {0,1} as lines and {2,3,0} as triangles, the result is
    // {0,1,2,2,3,0}. The borders between sub-meshes are lost, so assigning the list back merges
    // them and drops the lines.
    std::vector<uint32_t> out;
    // The two iterators come from separate calls, so indices() must return a reference to one
    // container and not a copy.
    for (int i = 0; i < m.subMeshCount(); ++i)
        if (m.topology(i) == MeshTopology::Triangles) out.insert(out.end(), m.indices(i).begin(), m.indices(i).end());
    return out;
}

std::vector<ScriptOwned<Material>> scriptOwned(const std::vector<std::shared_ptr<Material>>& materials) {
    // Order and number of entries stay the same, so a position in the script's array is still the
    // material's slot.
    return {materials.begin(), materials.end()};
}

}  // namespace

// Most of the mesh setters share one pattern: the Mesh function returns false and fills a string
// when it refuses the data, and orThrow turns that into a script error. The getters check their
// index themselves before they ask the mesh.
void registerMeshes(LuaState& lua) {
    bindEnumeration<TopologyNames>(lua, "MeshTopology",
                                   {{"Triangles", static_cast<int>(MeshTopology::Triangles)},
                                    {"Lines", static_cast<int>(MeshTopology::Lines)},
                                    {"LineStrip", static_cast<int>(MeshTopology::LineStrip)},
                                    {"Points", static_cast<int>(MeshTopology::Points)}});

    // Center and extents are written directly as fields. Setting size builds a new box around the
    // present center, and min and max can only be read.
    ClassBinder<Bounds>(lua, "Bounds", "Engine")
        .constructor([](Vector3 center, Vector3 size) { return Bounds(center, size); }, {"center", "size"})
        .property("center", &Bounds::center, &Bounds::center)
        .property("extents", &Bounds::extents, &Bounds::extents)
        .property("size", &Bounds::size, [](Bounds& b, Vector3 size) { b = Bounds(b.center, size); })
        .property("min", &Bounds::min)
        .property("max", &Bounds::max)
        .function("contains", &Bounds::contains, {"point"})
        .function("intersects", &Bounds::intersects, {"bounds"})
        .function("encapsulate", &Bounds::encapsulate, {"point"});

    ClassBinder<Mesh>(lua, "Mesh", "Engine")
        .base<Object>()
        .constructor([](std::optional<std::string> name) {
            // The default applies when the name is left out; an empty string given by the script
            // is kept as the name.
            return ScriptOwned<Mesh>{std::make_shared<Mesh>(name.value_or("Mesh"))};
        }, {"name"})
        .property("vertexCount", [](Mesh& m) { return static_cast<int>(m.vertexCount()); })
        .property("vertices", &Mesh::vertices,
                  [](Mesh& m, std::vector<Vector3> v) {
                      std::string error;
                      // The array is the lambda's own copy and can be moved into the mesh. The
                      // setters for normals, uv and uv2 work the same way, each leaving checks
                      // such as the array's length to the mesh.
                      orThrow(m.setVertices(std::move(v), &error), error);
                  })
        .property("normals", &Mesh::normals,
                  [](Mesh& m, std::vector<Vector3> v) {
                      std::string error;
                      orThrow(m.setNormals(std::move(v), &error), error);
                  })
        .property("uv", &Mesh::uv,
                  [](Mesh& m, std::vector<Vector2> v) {
                      std::string error;
                      orThrow(m.setUv(std::move(v), &error), error);
                  })
        .property("uv2", &Mesh::uv2,
                  [](Mesh& m, std::vector<Vector2> v) {
                      std::string error;
                      orThrow(m.setUv2(std::move(v), &error), error);
                  })
        .property("colors", &colorsOf,
                  [](Mesh& m, const std::vector<Color>& v) {
                      // The reverse of colorsOf: the whole list is converted before the mesh is
                      // asked to take it.
                      std::vector<Color32> colors;
                      colors.reserve(v.size());
                      for (const Color& c : v) colors.push_back(Color32::from(c));
                      std::string error;
                      orThrow(m.setColors(std::move(colors), &error), error);
                  })
        // Reading gives the triangles of every sub-mesh; setting makes them the mesh's only
        // sub-mesh (nothing changes when they are refused).
        .property("triangles", &allTriangles,
                  [](Mesh& m, const std::vector<uint32_t>& t) {
                      std::string error;
                      // The order matters. On a mesh with 3 sub-meshes, this replaces sub-mesh 0,
                      // and the next line then drops 1 and 2. Cutting the count first would lose
                      // them even when the triangles are refused.
                      orThrow(m.setTriangles(t, 0, &error), error);
                      m.setSubMeshCount(1);
                  })
        // Blend shapes by index from 0 (see SkinnedMeshRenderer for their weights).
        .property("blendShapeCount", &Mesh::blendShapeCount)
        .function("getBlendShapeName",
                  [](Mesh& m, int index) {
                      // blendShapes() is indexed without a bounds check below, and a negative
                      // index cast to size_t would become a huge one.
                      if (index < 0 || index >= m.blendShapeCount())
                          throw std::invalid_argument("no blend shape " + std::to_string(index) + " (the mesh has " +
                                                      std::to_string(m.blendShapeCount()) + ")");
                      // The lambda returns the name by value, so the script's string does not
                      // depend on the shape staying in the mesh.
                      return m.blendShapes()[static_cast<size_t>(index)].name;
                  }, {"shapeIndex"})
        .function("getBlendShapeIndex", [](Mesh& m, std::string_view name) { return m.blendShapeIndex(name); },
                  {"blendShapeName"})
        .function("addBlendShape",
                  [](Mesh& m, std::string name, std::vector<Vector3> deltaVertices,
                     std::optional<std::vector<Vector3>> deltaNormals) {
                      std::string error;
                      // Left-out normals become an empty list, so the mesh cannot tell them from
                      // an empty array given by the script.
                      orThrow(m.addBlendShape({std::move(name), std::move(deltaVertices), deltaNormals.value_or(std::vector<Vector3>{})},
                                              &error),
                              error);
                  }, {"shapeName", "deltaVertices", "deltaNormals"})
        .function("clearBlendShapes", &Mesh::clearBlendShapes)
        .property("subMeshCount", &Mesh::subMeshCount,
                  [](Mesh& m, int count) {
                      // setSubMeshCount has no error argument, so a negative count has to be
                      // refused here. A count of 0 is let through.
                      if (count < 0) throw std::invalid_argument("a sub-mesh count of 0 or more is required");
                      m.setSubMeshCount(count);
                  })
        .function("setTriangles",
                  [](Mesh& m, const std::vector<uint32_t>& t, std::optional<int> subMesh) {
                      std::string error;
                      // A left-out sub-mesh means 0, as in the other functions with that
                      // parameter. The index is not checked here, since setTriangles can report
                      // its own reason; the other sub-meshes are kept, unlike when the triangles
                      // property is set.
                      orThrow(m.setTriangles(t, subMesh.value_or(0), &error), error);
                  }, {"triangles", "subMesh"})
        .function("getTriangles",
                  [](Mesh& m, std::optional<int> subMesh) {
                      // Must run before topology() and indices(), which take the index as it is.
                      checkSubMesh(m, subMesh.value_or(0));
                      // Indices of lines or points would look like a valid list but make nonsense
                      // when read in threes, so the script gets an error and can use getIndices
                      // instead.
                      if (m.topology(subMesh.value_or(0)) != MeshTopology::Triangles)
                          throw std::invalid_argument("sub-mesh " + std::to_string(subMesh.value_or(0)) +
                                                      " is not made of triangles");
                      return m.indices(subMesh.value_or(0));
                  }, {"subMesh"})
        .function("setIndices",
                  [](Mesh& m, const std::vector<uint32_t>& indices, int topology, std::optional<int> subMesh) {
                      std::string error;
                      // Two errors are possible: enumFromScript deals with a topology number
                      // outside Triangles to Points, and the mesh gives its reason for indices it
                      // refuses.
                      orThrow(m.setIndices(indices,
                                           enumFromScript(topology, MeshTopology::Triangles, MeshTopology::Points,
                                                          "mesh topology"),
                                           subMesh.value_or(0), &error),
                              error);
                  }, {"indices", "topology", "subMesh"})
        .function("getIndices",
                  [](Mesh& m, std::optional<int> subMesh) {
                      checkSubMesh(m, subMesh.value_or(0));
                      // Gives the indices whatever the topology, so the caller needs getTopology
                      // to know how to group them. The lambda returns a copy, and changes to it
                      // need setIndices to take effect.
                      return m.indices(subMesh.value_or(0));
                  }, {"subMesh"})
        .function("getTopology",
                  [](Mesh& m, std::optional<int> subMesh) {
                      checkSubMesh(m, subMesh.value_or(0));
                      // The same integers as in the MeshTopology table above, so a script can
                      // compare the two or pass the result to setIndices.
                      return static_cast<int>(m.topology(subMesh.value_or(0)));
                  }, {"subMesh"})
        .function("recalculateNormals", &Mesh::recalculateNormals)
        .function("recalculateBounds", &Mesh::recalculateBounds)
        .property("bounds", [](Mesh& m) { return Bounds(m.bounds()); }, [](Mesh& m, const Bounds& b) { m.setBounds(b); })
        .function("clear", &Mesh::clear);

    // Reading mesh can already make the copy, so a script that only wants to look should read
    // sharedMesh. Changes made through sharedMesh show on the other objects that hold the same
    // mesh.
    ClassBinder<MeshFilter>(lua, "MeshFilter", "Engine")
        .base<Component>()
        // The object's own copy, made on first use (other objects sharing the mesh keep theirs).
        .property("mesh", [](MeshFilter& f) { return ScriptOwned<Mesh>{f.mesh()}; },
                  [](MeshFilter& f, const std::shared_ptr<Mesh>& m) { f.setMesh(m); })
        .property("sharedMesh", [](MeshFilter& f) { return ScriptOwned<Mesh>{f.sharedMesh()}; },
                  [](MeshFilter& f, const std::shared_ptr<Mesh>& m) { f.setSharedMesh(m); });

    // The materials array has no setter, so a script replaces the whole list through
    // sharedMaterials. The single and the plural properties wrap their results in ScriptOwned,
    // while setters take shared pointers and pass null ones on to the renderer.
    ClassBinder<Renderer>(lua, "Renderer", "Engine")
        .base<Component>()
        // The renderer's own copy of its first material, made on first use.
        .property("material", [](Renderer& r) { return ScriptOwned<Material>{r.material()}; },
                  [](Renderer& r, const std::shared_ptr<Material>& m) { r.setMaterial(m); })
        .property("sharedMaterial", [](Renderer& r) { return ScriptOwned<Material>{r.sharedMaterial()}; },
                  [](Renderer& r, const std::shared_ptr<Material>& m) { r.setSharedMaterial(m); })
        .property("materials", [](Renderer& r) { return scriptOwned(r.materials()); })
        .property("sharedMaterials", [](Renderer& r) { return scriptOwned(r.sharedMaterials()); },
                  [](Renderer& r, std::vector<std::shared_ptr<Material>> m) { r.setSharedMaterials(std::move(m)); })
        .property("sortingLayerName", &Renderer::sortingLayerName,
                  [](Renderer& r, const std::string& name) {
                      // idOf gives a negative number for an unknown name. The test comes before
                      // the setter, so the renderer keeps its old layer when the error is raised.
                      if (SortingLayers::idOf(name) < 0) throw std::invalid_argument("no sorting layer \"" + name + "\"");
                      r.setSortingLayerName(name);
                  })
        .property("sortingLayerID", &Renderer::sortingLayerId,
                  [](Renderer& r, int id) {
                      // An empty name stands for an unknown id here, so a layer whose name is
                      // empty could not be chosen by its id.
                      if (SortingLayers::nameOf(id).empty())
                          throw std::invalid_argument("no sorting layer of id " + std::to_string(id));
                      r.setSortingLayerId(id);
                  })
        .property("sortingOrder", &Renderer::sortingOrder, &Renderer::setSortingOrder)
        .property("lightmapIndex", &Renderer::lightmapIndex, &Renderer::setLightmapIndex)
        .property("lightmapScaleOffset", &Renderer::lightmapScaleOffset, &Renderer::setLightmapScaleOffset)
        .property("isVisible", &Renderer::isVisible)
        .property("bounds", [](Renderer& r) { return r.bounds(); });

    // Adds no members of its own; what scripts can do with a mesh renderer comes from Renderer
    // and, through it, Component.
    ClassBinder<MeshRenderer>(lua, "MeshRenderer", "Engine").base<Renderer>();
}

}  // namespace engine
