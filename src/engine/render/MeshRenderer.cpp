/*
 * Holds the mesh of a scene object and passes it on for drawing. A filter gets its mesh as a
 * pointer or by name through the replaceable loader, and own_ records whether mesh() may hand it
 * out without cloning. The renderer stores no mesh: it asks the filter on its game object at each
 * call, so a swapped mesh shows in the next render.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/assets/AssetBundle.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    own_ = false;
    meshName_.clear();
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    // The first call swaps the shared mesh for a copy; later calls return that same copy, so edits
    // add up.
    if (mesh_ && !own_) {
        mesh_ = mesh_->clone();
        own_ = true;
    }
    return mesh_;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    own_ = mesh_ != nullptr;
    meshName_.clear();
}

MeshFilter::MeshLoader& MeshFilter::meshLoader() {
    // Names of the bundle being instantiated from (see RenderAssets.h).
    static MeshLoader loader = [](const std::string& name) -> std::shared_ptr<Mesh> {
        AssetBundle* bundle = AssetBundle::current();
        if (!bundle) {
            log::error("no mesh \"{}\": names are looked up in the bundle a template comes from, and this is none", name);
            return nullptr;
        }
        auto mesh = bundle->loadAsset<Mesh>(name);
        if (!mesh) log::error("no mesh \"{}\" in bundle {}", name, bundle->path());
        return mesh;
    };
    return loader;
}

void MeshFilter::setMeshName(std::string name) {
    // setSharedMesh clears meshName_, so the name is stored after it. A name that was not found
    // stays readable although the mesh is null.
    setSharedMesh(name.empty() ? nullptr : meshLoader()(name));
    meshName_ = std::move(name);
}

Bounds MeshRenderer::bounds() const {
    auto* filter = gameObject()->getComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return Bounds(transform()->position(), {0, 0, 0});
    return filter->sharedMesh()->bounds().transformed(transform()->localToWorldMatrix());
}

void MeshRenderer::render(RenderSink& sink, const RenderView&) {
    auto* filter = gameObject()->getComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
    if (!mesh) return;
    Matrix4x4 model = transform()->localToWorldMatrix();
    for (int i = 0; i < mesh->subMeshCount(); ++i)
        if (Material* m = materialForDrawing(i)) sink.draw(*mesh, i, *m, model);
}

}  // namespace engine
