#pragma once
// Base of everything the 3-D renderer draws: mesh, skinned mesh, sprite, line, trail, text mesh
// and particle renderers. A renderer has materials (one per sub-mesh), a sorting layer and an
// order in it (2-D renderers sort by these), a lightmap index and scale-offset (baked lighting),
// and says what to draw by handing meshes to a RenderSink when a camera draws it.
//
// Materials: the shared ones are assets that many renderers may use; material() and
// materials() give this renderer's own copies, made at their first use from the shared ones,
// so that changing one unit's material leaves the others alone.
//
// Clips animate the first material's properties as channels (AnimatedChannels):
// "material.NAME" a float property, "material.NAME.r" (.g .b .a) an element of a colour,
// "material.NAME.x" (.y .z .w) an element of a vector. They read what is drawn and write this
// renderer's own copy, so that renderers sharing a material asset animate apart.
//
// Enabled renderers on active objects are listed (enabledRenderers()) for the scene renderer to
// walk; a derived type that overrides onEnable or onDisable calls the base's.
#include "engine/anim/AnimatedChannels.h"
#include "engine/base/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The camera a renderer is being drawn for, for renderers whose geometry faces it (billboards).
struct RenderView {
    Vector3 position;
    Quaternion rotation;
    Matrix4x4 worldToCamera;
    Matrix4x4 projection;
    bool orthographic = false;
};

class RenderSink {
public:
    virtual ~RenderSink() = default;
    // One sub-mesh drawn with a material at a place in the world. The mesh and material must
    // live until the frame is drawn (renderers own them).
    virtual void draw(const Mesh& mesh, int subMesh, Material& material, const Matrix4x4& localToWorld) = 0;
};

class Renderer : public Component, public AnimatedChannels {
public:
    ~Renderer() override;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return sharedMaterials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first shared material (null without one).
    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy of its first material, made on first use (null without a material).
    std::shared_ptr<Material> material();
    // Makes `material` this renderer's first material, as its own.
    void setMaterial(std::shared_ptr<Material> material);
    // Own copies of every material.
    const std::vector<std::shared_ptr<Material>>& materials();
    // The material sub-mesh `index` is drawn with: the own copy when one was made, else the
    // shared one; the last material serves sub-meshes beyond the list; null without any.
    Material* materialForDrawing(int index) const;

    int sortingLayerId() const { return sortingLayerId_; }
    void setSortingLayerId(int id) { sortingLayerId_ = id; }
    std::string sortingLayerName() const;
    // An unknown name is refused with an error line (the layer stays).
    void setSortingLayerName(const std::string& name);
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    // -1: no lightmap. The scale-offset maps the mesh's lightmap coordinates into the lightmap:
    // (scale x, scale y, offset x, offset y).
    int lightmapIndex() const { return lightmapIndex_; }
    void setLightmapIndex(int index) { lightmapIndex_ = index; }
    Vector4 lightmapScaleOffset() const { return lightmapScaleOffset_; }
    void setLightmapScaleOffset(Vector4 v) { lightmapScaleOffset_ = v; }

    // World-space box around what is drawn (for culling); empty renderers give an empty box.
    virtual Bounds bounds() const = 0;
    // Hands this renderer's geometry to `sink` for one camera.
    virtual void render(RenderSink& sink, const RenderView& view) = 0;

    // True when a camera drew it in the last frame.
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // The renderers that are enabled on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& enabledRenderers();

    // Turns a template's material name into a material (null: not found, logged by the loader).
    using MaterialLoader = std::function<std::shared_ptr<Material>(const std::string& name)>;
    static MaterialLoader& materialLoader();
    // The names the materials were set by in a template (empty for materials set in code).
    std::vector<std::string> materialNames() const { return materialNames_; }
    void setMaterialNames(std::vector<std::string> names);

    // A material channel exists when the first material has the property, of the kind its name
    // says ("_Color" always: white when unset).
    int animatedChannel(std::string_view name) override;
    float animatedChannelValue(int channel) const override;
    void setAnimatedChannelValue(int channel, float value) override;

protected:
    // Material channels are numbered from here up; a derived renderer numbers its own below.
    static constexpr int kMaterialChannels = 1 << 24;
    Renderer();
    // The material of sub-mesh 0 with `texture` as its "_MainTex", for renderers that draw a
    // texture of their own (a sprite's, a font's atlas) with the material they are given: that
    // material itself when it has the texture already, else a copy made again only when the
    // material or the texture changes. Null without a material.
    Material* materialWithMainTexture(const std::shared_ptr<Texture2D>& texture);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    unsigned frameHooks() const override { return 0; }

private:
    struct MaterialChannel {
        enum Kind { Float, Color, Vector } kind;
        std::string property;
        int element;  // of a colour or vector
    };
    void unlist();

    std::vector<std::shared_ptr<Material>> sharedMaterials_;
    std::vector<std::shared_ptr<Material>> ownMaterials_;  // empty until material()/materials()
    std::vector<std::string> materialNames_;
    int sortingLayerId_ = 0;
    int sortingOrder_ = 0;
    int lightmapIndex_ = -1;
    Vector4 lightmapScaleOffset_{1, 1, 0, 0};
    bool visible_ = false;
    int listSlot_ = -1;
    std::shared_ptr<Material> textured_;  // see materialWithMainTexture
    std::weak_ptr<Object> texturedFrom_;
    uint64_t texturedFromVersion_ = 0;
    std::vector<MaterialChannel> materialChannels_;
};

// Registers the fields every renderer type has ("materials" by name, "sortingLayerName",
// "sortingOrder", "lightmapIndex", "lightmapScaleOffset") on a renderer type's builder.
template <class C>
void rendererFields(ComponentTypeBuilder<C>& b) {
    b.field("materials", static_cast<std::vector<std::string> (C::*)() const>(&Renderer::materialNames),
            static_cast<void (C::*)(std::vector<std::string>)>(&Renderer::setMaterialNames))
        .field("sortingLayerName", static_cast<std::string (C::*)() const>(&Renderer::sortingLayerName),
               static_cast<void (C::*)(const std::string&)>(&Renderer::setSortingLayerName))
        .field("sortingOrder", static_cast<int (C::*)() const>(&Renderer::sortingOrder),
               static_cast<void (C::*)(int)>(&Renderer::setSortingOrder))
        .field("lightmapIndex", static_cast<int (C::*)() const>(&Renderer::lightmapIndex),
               static_cast<void (C::*)(int)>(&Renderer::setLightmapIndex))
        .field("lightmapScaleOffset", static_cast<Vector4 (C::*)() const>(&Renderer::lightmapScaleOffset),
               static_cast<void (C::*)(Vector4)>(&Renderer::setLightmapScaleOffset));
}

}  // namespace engine
