#pragma once
// The primitive shapes: meshes made in code with normals and texture coordinates, in our
// left-handed winding (a triangle seen clockwise faces its viewer), one mesh of each shape for
// the whole process. Sizes, all centred on the origin:
// - Cube: 1 unit on each side, 24 vertices (each face its own normals and full texture square);
// - Sphere: diameter 1;
// - Capsule: 2 high (Y) and 1 across, two half spheres joined by a cylinder;
// - Cylinder: 2 high (Y) and 1 across, with flat caps;
// - Plane: 10 x 10 units in X and Z facing +Y, 11 x 11 vertices (ten cells a side);
// - Quad: 1 x 1 in X and Y facing -Z, towards a camera looking down +Z.
// Main thread only, like the scene.
#include "engine/render/Mesh.h"

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

class GameObject;
class Material;
class Scene;

enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

class PrimitiveMeshes {
public:
    // The shared mesh of a shape, made at its first use. Renderers share it: a change to it shows
    // on every object of that shape (MeshFilter::mesh() gives an object its own copy).
    static const std::shared_ptr<Mesh>& mesh(PrimitiveType type);
    // "Sphere", "Capsule", ...
    static std::string_view nameOf(PrimitiveType type);
    // The shape of a script's or a file's number; nothing for a number that names none.
    static std::optional<PrimitiveType> fromNumber(int value);

    // A new object named as the shape, with a MeshFilter holding its mesh and a MeshRenderer
    // drawing it with the default material.
    static GameObject* createObject(Scene& scene, PrimitiveType type);
    // The material of created primitives (shader "Standard"), one for the process.
    static const std::shared_ptr<Material>& defaultMaterial();
};

}  // namespace engine
