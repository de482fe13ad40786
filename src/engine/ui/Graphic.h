#pragma once
// Something the canvas draws: a mesh built in the graphic's local space from its rectangle,
// tinted with its colour and drawn with its material's main texture. The mesh is rebuilt, in
// the UI rebuild stage, only when marked dirty or when the rectangle changed; the built mesh
// and its storage are kept, so an unchanged frame costs no rebuild and no allocation.
// Changes of the mesh, colour, tint or material mark the object's content as changed (see
// Transform's change marks), which is how the canvas finds what to draw anew.
// Mesh modifiers on the same object (outline, shadow) rework the mesh after onPopulateMesh.
#include "engine/base/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Layout.h"
#include "engine/ui/VertexHelper.h"

#include <memory>

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component, public LayoutElement {
public:
    Color color() const { return color_; }
    void setColor(Color c);
    // May be null: the canvas's default (untinted, the graphic's own texture).
    const std::shared_ptr<Material>& material() const { return material_; }
    void setMaterial(std::shared_ptr<Material> m);
    // A multiplier of the colour applied when drawing (controls tint their graphic by state),
    // so changing it does not rebuild the mesh.
    Color tint() const { return tint_; }
    void setTint(Color c);
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // What the mesh is drawn with: the material's main texture, else white.
    virtual std::shared_ptr<Texture2D> mainTexture() const;

    // Dirty graphics mark their object's content as changed, so the canvas finds them.
    void setVerticesDirty();
    void setMaterialDirty();
    void setAllDirty();
    bool verticesDirty() const { return verticesDirty_; }

    RectTransform* rectTransform() const;
    // The nearest canvas at or above this object (null outside any canvas).
    Canvas* canvas() const;

    // Builds the mesh when dirty or resized; true when it did. The second form takes the
    // rectangle when the caller has it at hand.
    bool rebuildIfNeeded();
    bool rebuildIfNeeded(const Rect& rect);
    // The mesh of the last rebuild, in local space, modifiers applied.
    const VertexHelper& mesh() const { return mesh_; }
    // How many times the mesh was built (for tests and diagnostics).
    int rebuildCount() const { return rebuildCount_; }

    // Position in its canvas's draw order as of the last collection it took part in; -1 before
    // it was drawn and after it was disabled.
    int depth() const { return depth_; }

    Vector2 preferredSize() const override { return {0, 0}; }

protected:
    Graphic() = default;
    // Fills the mesh; the default is one quad over the rectangle in the graphic's colour.
    virtual void onPopulateMesh(VertexHelper& vh);
    // A reason to rebuild that the graphic itself knows of (beyond dirty flags and resizing).
    virtual bool needsRebuild() const { return false; }
    // For graphics whose needsRebuild() can turn true without them being marked (text, when the
    // glyph atlas it shares grows): the canvas asks them every frame.
    void pollNeedsRebuild() { needsRebuildPolled_ = true; }
    void onEnable() override { setAllDirty(); }
    void onDisable() override { depth_ = -1; }
    unsigned frameHooks() const override { return 0; }

private:
    friend class Canvas;
    void markContentChanged() const;
    Color color_ = Color::white();
    Color tint_ = Color::white();
    std::shared_ptr<Material> material_;
    bool raycastTarget_ = true;
    bool verticesDirty_ = true;
    bool materialDirty_ = true;
    bool needsRebuildPolled_ = false;
    Rect lastRect_{};
    VertexHelper mesh_;
    int rebuildCount_ = 0;
    int depth_ = -1;
};

// A component that reworks the mesh of the graphic on its object after it is built.
class MeshModifier : public Component {
public:
    virtual void modifyMesh(VertexHelper& vh) = 0;

protected:
    // Rebuilds the graphic of this object (after a setting changed).
    void markGraphicDirty() const;
    void onEnable() override { markGraphicDirty(); }
    void onDisable() override { markGraphicDirty(); }
    unsigned frameHooks() const override { return 0; }
};

// Registers the fields every graphic type has: "color", "raycastTarget" and "material" (by name,
// looked up as renderers' materials are: in the bundle a template comes from).
template <class C>
void graphicFields(ComponentTypeBuilder<C>& b) {
    b.field("color", static_cast<Color (C::*)() const>(&Graphic::color), static_cast<void (C::*)(Color)>(&Graphic::setColor))
        .field("raycastTarget", static_cast<bool (C::*)() const>(&Graphic::raycastTarget),
               static_cast<void (C::*)(bool)>(&Graphic::setRaycastTarget))
        .template field<std::string>(
            "material", [](const C& g) { return g.material() ? g.material()->name() : std::string(); },
            [](C& g, std::string name) { g.setMaterial(name.empty() ? nullptr : Renderer::materialLoader()(name)); });
}

}  // namespace engine
