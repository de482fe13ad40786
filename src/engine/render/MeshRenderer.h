#pragma once
// A mesh in the scene: the mesh filter holds the mesh, and the mesh renderer on the same object
// draws each of its sub-meshes with the material of the same index.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

namespace engine {

class MeshFilter : public Component {
    QM_COMPONENT(MeshFilter)
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own copy of its mesh, made on first use (null without a mesh), so that
    // changing it leaves other objects that share the mesh alone.
    std::shared_ptr<Mesh> mesh();
    void setMesh(std::shared_ptr<Mesh> mesh);

    // Turns a template's mesh name into a mesh (null: not found, logged by the loader).
    using MeshLoader = std::function<std::shared_ptr<Mesh>(const std::string& name)>;
    static MeshLoader& meshLoader();
    const std::string& meshName() const { return meshName_; }
    void setMeshName(std::string name);

protected:
    unsigned frameHooks() const override { return 0; }

private:
    std::shared_ptr<Mesh> mesh_;
    bool own_ = false;
    std::string meshName_;
};

class MeshRenderer : public Renderer {
    QM_COMPONENT(MeshRenderer)
public:
    Bounds bounds() const override;
    void render(RenderSink& sink, const RenderView& view) override;
};

}  // namespace engine
