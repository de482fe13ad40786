#pragma once
// Draws the particles of the ParticleSystem on its object: one quad a particle, facing the
// camera it is drawn for (billboard), stretched along its velocity, lying flat (horizontal) or
// standing upright and turning about the world's Y to the camera (vertical); or a copy of a mesh
// a particle. The geometry is built in world space into the renderer's own mesh, whose storage
// is reused from frame to frame, and drawn with the first material ("Particles/Alpha Blended"
// when none is set; "Particles/Additive" is the other usual choice).
//
// Each quad's texture region is the whole texture, or its texture-sheet frame: frame f of a
// sheet of tilesX x tilesY covers u from (f mod tilesX) / tilesX and v from
// floor(f / tilesX) / tilesY, one tile wide and high.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

namespace engine {

class ParticleSystem;

enum class ParticleRenderMode { Billboard, Stretch, HorizontalBillboard, VerticalBillboard, Mesh };

class ParticleSystemRenderer : public Renderer {
    QM_COMPONENT(ParticleSystemRenderer)
public:
    ParticleSystemRenderer();

    ParticleRenderMode renderMode() const { return renderMode_; }
    void setRenderMode(ParticleRenderMode mode) { renderMode_ = mode; }
    // Stretched particles: their length is size x lengthScale + speed x speedScale, trailing
    // behind where they go.
    float lengthScale() const { return lengthScale_; }
    void setLengthScale(float scale) { lengthScale_ = scale; }
    float speedScale() const { return speedScale_; }
    void setSpeedScale(float scale) { speedScale_ = scale; }
    // Moves this system nearer the front (negative) or back (positive) among transparent
    // objects at about the same distance, for the scene's sorting.
    float sortingFudge() const { return sortingFudge_; }
    void setSortingFudge(float fudge) { sortingFudge_ = fudge; }
    // The mesh drawn for each particle in Mesh mode (its first sub-mesh's triangles).
    const std::shared_ptr<Mesh>& mesh() const { return particleMesh_; }
    void setMesh(std::shared_ptr<Mesh> mesh);
    // The same by name, for templates (through MeshFilter's loader).
    const std::string& meshName() const { return meshName_; }
    void setMeshName(std::string name);

    Bounds bounds() const override;
    void render(RenderSink& sink, const RenderView& view) override;

    // The geometry of the last render (world space).
    const Mesh& builtMesh() const { return *built_; }

private:
    ParticleSystem* system() const;
    void buildQuads(const ParticleSystem& ps, const RenderView& view);
    void buildMeshes(const ParticleSystem& ps);
    // Sizes the streams to `vertices` and the triangle list to `indices`; fills the triangles of
    // quads that had none (the quad pattern never changes).
    void resize(size_t vertices, size_t indices, bool quads);

    ParticleRenderMode renderMode_ = ParticleRenderMode::Billboard;
    float lengthScale_ = 2, speedScale_ = 0, sortingFudge_ = 0;
    std::shared_ptr<Mesh> particleMesh_;
    std::string meshName_;
    std::shared_ptr<Mesh> built_;
    size_t patternQuads_ = 0;  // quads whose indices hold the quad pattern
};

}  // namespace engine
