#include "engine/ui/CanvasBatcher.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine {

CanvasBatcher::CanvasBatcher(UiSystem& ui) : ui_(ui) {}

CanvasBatcher::~CanvasBatcher() { detach(); }

void CanvasBatcher::build(DrawList& list) const {
    list.clear();
    for (Canvas* canvas : ui_.rootCanvases())
        for (const Canvas::Entry& e : canvas->entries()) {
            const Graphic& g = *e.graphic;
            const VertexHelper& mesh = g.mesh();
            if (mesh.currentVertCount() == 0 || mesh.currentIndexCount() == 0) continue;
            Color tint = g.tint();
            tint.a *= e.alpha;
            if (tint.a <= 0) continue;
            const bool plainTint = tint == Color::white();
            const Matrix4x4& m = e.localToWorld;
            const uint32_t base = static_cast<uint32_t>(list.vertices.size());
            for (const UIVertex& v : mesh.vertices()) {
                UIVertex out = v;
                out.position = m.multiplyPoint(v.position);
                if (!plainTint) out.color = Color32::from(v.color.toColor() * tint);
                list.vertices.push_back(out);
            }
            const uint32_t first = static_cast<uint32_t>(list.indices.size());
            for (uint32_t i : mesh.indices()) list.indices.push_back(base + i);
            const uint32_t count = static_cast<uint32_t>(mesh.indices().size());

            std::shared_ptr<Texture2D> texture = g.mainTexture();
            if (!list.commands.empty()) {
                DrawCommand& last = list.commands.back();
                if (last.texture == texture && last.clipped == e.clipped &&
                    (!e.clipped || last.clip == e.clip) && last.firstIndex + last.indexCount == first) {
                    last.indexCount += count;
                    continue;
                }
            }
            list.commands.push_back({std::move(texture), first, count, e.clipped, e.clip});
        }
}

void CanvasBatcher::attach(Drawer& drawer) {
    detach();
    drawer_ = &drawer;
    ui_.setScreenSize({static_cast<float>(drawer.width()), static_cast<float>(drawer.height())});
    handler_ = ui_.engine().addStageHandler(Stage::Draw, StagePosition::DrawFrame, [this] {
        build(frame_);
        drawer_->draw(frame_);
        ui_.setScreenSize({static_cast<float>(drawer_->width()), static_cast<float>(drawer_->height())});
    });
}

void CanvasBatcher::detach() {
    if (!drawer_) return;
    ui_.engine().removeStageHandler(handler_);
    drawer_ = nullptr;
}

}  // namespace engine
