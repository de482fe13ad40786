// glTF models from bundles (.gltf and .glb alike): reading never crashes, never reads a file,
// and a model read has sub-meshes whose indices stay inside their mesh, blend shapes as long as
// their mesh, a node tree without cycles and clips of finite keys in time order; a refusal
// always says why.
#include "engine/render/gltf/GltfLoader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One entry beside the model, so that a URI naming it gets past the bundle lookup.
    engine::AssetSource source{"models/fuzz.gltf", [](std::string_view name, std::string& error) -> std::optional<std::string> {
                                   if (name == "models/fuzz.bin") return std::string(64, '\1');
                                   error = "no entry";
                                   return std::nullopt;
                               }};
    std::string error;
    auto model = engine::GltfLoader::load("fuzz", {reinterpret_cast<const char*>(data), size}, source, error);
    if (!model) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& m : model->meshes())
        for (int s = 0; s < m.mesh->subMeshCount(); ++s)
            for (uint32_t index : m.mesh->indices(s))
                if (index >= m.mesh->vertexCount()) std::abort();
    for (const auto& m : model->meshes())
        for (const auto& shape : m.mesh->blendShapes())
            if (shape.deltaVertices.size() != m.mesh->vertexCount() ||
                (!shape.deltaNormals.empty() && shape.deltaNormals.size() != m.mesh->vertexCount()))
                std::abort();
    for (const auto& clip : model->animations()) {
        if (!std::isfinite(clip->length()) || clip->length() < 0) std::abort();
        for (const auto& curve : clip->curves()) {
            const auto& keys = curve.curve.keys();
            for (size_t k = 0; k < keys.size(); ++k)
                if (!std::isfinite(keys[k].time) || !std::isfinite(keys[k].value) || (k && keys[k].time < keys[k - 1].time))
                    std::abort();
        }
    }
    const auto& nodes = model->nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        size_t depth = 0;
        for (int at = nodes[i].parent; at >= 0; at = nodes[size_t(at)].parent)
            if (++depth > nodes.size()) std::abort();
    }
    return 0;
}
