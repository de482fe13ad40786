#pragma once
// Reads glTF 2.0 models: ".gltf" (JSON, with its buffers and images as data: URIs or as other
// entries of the same bundle) and ".glb" (the binary container). Registered for bundles by
// registerRenderAssetLoaders() as the "GltfModel" asset type.
//
// Space: glTF is right-handed (+Y up, +Z forward out of the screen); the engine is left-handed
// with +Y up. Every position, normal, node placement and bind pose is mirrored through the
// XY plane (z -> -z; a rotation (x, y, z, w) becomes (-x, -y, z, w); a matrix M becomes
// S M S with S = diag(1, 1, -1)), and every triangle's winding is reversed so that its front
// stays its front. Texture coordinates start at the image's top row in glTF and at its bottom
// row here: v becomes 1 - v.
//
// What is read: every primitive of a mesh becomes one sub-mesh of one Mesh (positions, normals,
// TEXCOORD_0 as uv, TEXCOORD_1 as uv2, COLOR_0, JOINTS_0 and WEIGHTS_0; indices of any
// component type; points, lines, line loops and strips, triangles, and triangle strips and fans
// as triangles); morph targets as blend shapes (POSITION and NORMAL offsets, named by the mesh's
// "extras.targetNames" or "target N"; the node's or else the mesh's weights as the weights at
// rest); materials as "Standard" materials with the base colour factor as "_Color" and the base
// colour texture as "_MainTex"; PNG and JPEG images; skins; the node tree; and animations as
// clips (below).
//
// Animations: each becomes an AnimationClip named after it ("animation N" when unnamed), of
// length the last key time, playing once unless its player says otherwise. A channel animates
// its node at the path of node names from the node's top ancestor ("Hips/Spine/Head", below the
// object instantiate() makes): translation, rotation and scale as transform curves, mirrored as
// above; weights as the curves of the channels "blendShape.NAME" of the node's
// SkinnedMeshRenderer. LINEAR keys become straight segments (rotations turned the shorter way,
// and segments of more than 20 degrees cut into pieces along the arc, so that the normalised
// component curves follow it); STEP keys hold until the next; CUBICSPLINE keys keep their
// tangents (scaled per second, as glTF gives them).
//
// Refused, with the reason (the model loads as nothing): bytes that are not glTF, declared
// sizes beyond the data (a buffer view past its buffer, an accessor past its buffer view),
// indices past the vertices, node trees with cycles or shared children, references to missing
// items, sparse accessors, broken images, URIs that leave the bundle (absolute paths, "..",
// any scheme but data:), primitives of one mesh with different numbers of morph targets,
// weights that do not match the targets, animation channels of another path or on a node
// without blend shapes (weights), samplers of another interpolation, key times that are not
// finite or go backwards, outputs of the wrong type or count, and anything beyond the limits
// below.
#include "engine/assets/AssetLoaders.h"
#include "engine/render/gltf/GltfModel.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Sized for a phone game's models (a few thousand vertices each); a file beyond them is refused
// before its geometry is converted.
struct GltfLimits {
    size_t maxVertices = size_t(1) << 20;  // over all meshes of a model
    size_t maxIndices = size_t(1) << 22;   // over all meshes of a model
    size_t maxNodes = 4096;
    size_t maxNodeDepth = 128;
    size_t maxItems = 1024;  // meshes, primitives and morph targets of a mesh, materials, textures, images,
                             // skins, animations, channels and samplers of an animation
    size_t maxJoints = 256;  // bones of one skin
    size_t maxBlendShapeVertices = size_t(1) << 22;  // vertex offsets over all blend shapes of a model
    size_t maxAnimationKeys = size_t(1) << 20;       // key values over all animations of a model
};

class GltfLoader {
public:
    static constexpr std::string_view kTypeName = "GltfModel";

    // The limits every model loaded later is held to (a process-wide setting; main thread).
    static GltfLimits limits();
    static void setLimits(const GltfLimits& limits);

    // The model in `bytes` (a .gltf's JSON or a .glb), named `name`, reading the entries its
    // URIs name through `source` (relative to source.entryName's folder). Null with `error` set
    // when it is refused.
    static std::shared_ptr<GltfModel> load(const std::string& name, std::string_view bytes, const AssetSource& source,
                                           std::string& error);
};

}  // namespace engine
