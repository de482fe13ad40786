/*
 * Keeps a graphic's mesh and decides when to build it again. Setters only raise flags and mark the
 * transform; the work waits for rebuildIfNeeded(), so several changes in a frame cost one rebuild.
 */
#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine {

void Graphic::setColor(Color c) {
    // The colour is baked into the vertices, so an equal value returns early to save a rebuild.
    if (c == color_) return;
    color_ = c;
    setVerticesDirty();
}

void Graphic::setTint(Color c) {
    if (c == tint_) return;
    tint_ = c;
    markContentChanged();
}

void Graphic::setMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    setMaterialDirty();
    // The canvas watches the textures of graphics with materials; a walk updates its list.
    if (Transform* t = transform()) t->markChanged();
}

void Graphic::setVerticesDirty() {
    verticesDirty_ = true;
    markContentChanged();
}

void Graphic::setMaterialDirty() {
    materialDirty_ = true;
    markContentChanged();
}

void Graphic::setAllDirty() {
    verticesDirty_ = materialDirty_ = true;
    markContentChanged();
}

void Graphic::markContentChanged() const {
    if (Transform* t = transform()) t->markChanged(Transform::MarkContent);
}

std::shared_ptr<Texture2D> Graphic::mainTexture() const {
    if (material_)
        if (auto t = material_->mainTexture()) return t;
    return Texture2D::white();
}

RectTransform* Graphic::rectTransform() const { return rectTransformOf(gameObject()); }

Canvas* Graphic::canvas() const {
    // A disabled canvas is passed over and the search goes on above it.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->getComponent<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

bool Graphic::rebuildIfNeeded() {
    RectTransform* rt = rectTransform();
    return rebuildIfNeeded(rt ? rt->rect() : Rect{});
}

// `r` decides whether to rebuild, but the default onPopulateMesh() reads the rectangle from the
// transform, so callers must pass that same rectangle.
bool Graphic::rebuildIfNeeded(const Rect& r) {
    if (!verticesDirty_ && r == lastRect_ && !needsRebuild()) return false;
    lastRect_ = r;
    // Cleared before the mesh is filled, so a mark made during the build survives and causes
    // another one.
    verticesDirty_ = false;
    materialDirty_ = false;
    mesh_.clear();
    onPopulateMesh(mesh_);
    // Modifiers run in component order, each working on the previous one's result.
    for (auto& c : gameObject()->components())
        if ((uiKindsOf(*c) & KindMeshModifier) && c->isActiveAndEnabled())
            static_cast<MeshModifier*>(c.get())->modifyMesh(mesh_);
    ++rebuildCount_;
    return true;
}

void Graphic::onPopulateMesh(VertexHelper& vh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Color32 c = Color32::from(color_);
    // Corners go clockwise from the bottom left with y up, and the texture coordinates follow
    // them.
    const UIVertex quad[4] = {{{r.xMin(), r.yMin(), 0}, c, {0, 0}},
                              {{r.xMin(), r.yMax(), 0}, c, {0, 1}},
                              {{r.xMax(), r.yMax(), 0}, c, {1, 1}},
                              {{r.xMax(), r.yMin(), 0}, c, {1, 0}}};
    vh.addUIVertexQuad(quad);
}

void MeshModifier::markGraphicDirty() const {
    if (!gameObject()) return;
    if (auto* g = gameObject()->getComponent<Graphic>()) g->setVerticesDirty();
}

}  // namespace engine
