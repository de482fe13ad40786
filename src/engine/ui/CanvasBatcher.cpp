/*
 * Merges the meshes of the root canvases into one frame list of vertices, indices and draw
 * commands, redoing only what the canvases' stamps show as changed. Each canvas has a batch of its
 * own, with indices counted from the batch's first vertex; update() patches or rebuilds the
 * batches, then either joins them all into the frame or copies just the changed ranges. The
 * canvases must have collected their entries and updated their meshes before update() reads them.
 * Once attached to a drawer, a stage handler runs update() and draws the frame.
 */
#include "engine/ui/CanvasBatcher.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

// Stamps count up from 1, so this value matches no canvas and forces a full batch. Zero would not
// do, as it is the layout stamp of a canvas not yet walked.
constexpr uint64_t kNeverBatched = std::numeric_limits<uint64_t>::max();

// The colour the entry's vertices are multiplied by; false when it draws nothing.
bool drawnTint(const Canvas::Entry& e, Color& tint) {
    // The tint is meaningful only when the result is true. A graphic alpha of 0.8 under groups
    // leaving 0.5 is drawn at 0.4, while a product of 0 drops the entry altogether.
    const VertexHelper& mesh = e.graphic->mesh();
    if (mesh.currentVertCount() == 0 || mesh.currentIndexCount() == 0) return false;
    tint = e.graphic->tint();
    tint.a *= e.alpha;
    return tint.a > 0;
}

// The output must already have room for all the mesh's vertices.
void writeVertices(const Canvas::Entry& e, Color tint, UIVertex* out) {
    // White leaves colours as they are, which spares each vertex the conversion to floating point
    // and back.
    const bool plainTint = tint == Color::white();
    const Matrix4x4& m = e.localToWorld;
    for (const UIVertex& v : e.graphic->mesh().vertices()) {
        *out = v;
        out->position = m.multiplyPoint(v.position);
        if (!plainTint) out->color = Color32::from(v.color.toColor() * tint);
        ++out;
    }
}

// Mesh indices start at 0 for each graphic; with a base of 4, the triangle 0, 1, 2 becomes 4, 5,
// 6.
void writeIndices(const VertexHelper& mesh, uint32_t base, uint32_t* out) {
    for (uint32_t i : mesh.indices()) *out++ = base + i;
}

// Appends a run of indices to the commands, merging it into the last one when it continues it.
void addRun(std::vector<DrawCommand>& commands, const DrawCommand& run) {
    // Only the last command is considered, because joining an earlier one would change what is
    // drawn on top: textures A, B, A stay three commands. A run starting at 6 after one covering 0
    // to 5 extends it to 12 indices.
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        if (last.texture == run.texture && last.material == run.material && last.clipped == run.clipped &&
            (!run.clipped || last.clip == run.clip) &&
            last.firstIndex + last.indexCount == run.firstIndex) {
            last.indexCount += run.indexCount;
            return;
        }
    }
    commands.push_back(run);
}

void widen(uint32_t& from, uint32_t& to, uint32_t first, uint32_t count) {
    // The range is half-open and empty when from is not below to. It may take in unchanged
    // elements: 0..4 widened by 12..16 becomes 0..16.
    if (from >= to) {
        from = first;
        to = first + count;
    } else {
        from = std::min(from, first);
        to = std::max(to, first + count);
    }
}

}  // namespace

CanvasBatcher::CanvasBatcher(UiSystem& ui) : ui_(ui) {}

// The stage handler captures this object, so it must be gone before the object is.
CanvasBatcher::~CanvasBatcher() { detach(); }

void CanvasBatcher::batch(const Canvas& canvas, Batch& b) {
    DrawList& list = b.list;
    list.clear();
    const auto& entries = canvas.entries();
    // Entries that draw nothing keep an empty span, so spans and entries share their indices, and
    // a vertex count of 0 means not drawn.
    b.spans.assign(entries.size(), Span{});
    for (size_t i = 0; i < entries.size(); ++i) {
        const Canvas::Entry& e = entries[i];
        Color tint;
        if (!drawnTint(e, tint)) continue;
        const VertexHelper& mesh = e.graphic->mesh();
        Span& span = b.spans[i];
        span.firstVertex = static_cast<uint32_t>(list.vertices.size());
        span.vertexCount = static_cast<uint32_t>(mesh.currentVertCount());
        span.firstIndex = static_cast<uint32_t>(list.indices.size());
        span.indexCount = static_cast<uint32_t>(mesh.currentIndexCount());
        list.vertices.resize(list.vertices.size() + span.vertexCount);
        writeVertices(e, tint, &list.vertices[span.firstVertex]);
        list.indices.resize(list.indices.size() + span.indexCount);
        writeIndices(mesh, span.firstVertex, &list.indices[span.firstIndex]);
        std::shared_ptr<Texture2D> texture = e.graphic->mainTexture();
        // Taken before the shared pointer is moved into the command. The span only compares this
        // address, and the command keeps the texture alive, so no new texture can turn up at the
        // same address meanwhile.
        span.texture = texture.get();
        span.material = e.graphic->material().get();
        span.clipped = e.clipped;
        span.clip = e.clip;
        addRun(list.commands,
               {std::move(texture), span.firstIndex, span.indexCount, e.clipped, e.clip, e.graphic->material()});
    }
    // No dirty range is noted here, since update() assembles the whole frame after a full batch.
    b.layoutStamp = canvas.layoutStamp();
    b.contentStamp = canvas.contentStamp();
}

// Works only on the layout the spans were made for, which update() checks first. It may give up
// after overwriting some vertices; batch() then starts from an empty list, so nothing half-done
// remains.
bool CanvasBatcher::patch(const Canvas& canvas, Batch& b) {
    const auto& entries = canvas.entries();
    const auto& changes = canvas.entryChanges();
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i] <= b.contentStamp) continue;
        const Canvas::Entry& e = entries[i];
        const Span& span = b.spans[i];
        Color tint;
        if (!drawnTint(e, tint)) {
            // An entry that was drawn and no longer is leaves a hole, which needs a full batch.
            // The opposite case fails the count comparison below, its old count being 0.
            if (span.vertexCount != 0) return false;
            continue;
        }
        const VertexHelper& mesh = e.graphic->mesh();
        // Spans lie side by side, so a mesh can be replaced in place only at exactly its old size,
        // and the commands stay right only if texture, material and clip are the same.
        if (static_cast<uint32_t>(mesh.currentVertCount()) != span.vertexCount ||
            static_cast<uint32_t>(mesh.currentIndexCount()) != span.indexCount || e.clipped != span.clipped ||
            (e.clipped && e.clip != span.clip) || e.graphic->mainTexture().get() != span.texture ||
            e.graphic->material().get() != span.material)
            return false;
        writeVertices(e, tint, &b.list.vertices[span.firstVertex]);
        // Equal counts do not mean equal triangles, so the indices are written as well.
        writeIndices(mesh, span.firstVertex, &b.list.indices[span.firstIndex]);
        widen(b.dirtyVertexFrom, b.dirtyVertexTo, span.firstVertex, span.vertexCount);
        widen(b.dirtyIndexFrom, b.dirtyIndexTo, span.firstIndex, span.indexCount);
    }
    b.contentStamp = canvas.contentStamp();
    return true;
}

bool CanvasBatcher::texturesChanged(const Canvas& canvas, const Batch& b) const {
    const auto& entries = canvas.entries();
    // A texture changed by its material leaves no stamp on the canvas, so these entries are
    // compared at each update.
    for (uint32_t i : canvas.materialEntries())
        if (b.spans[i].vertexCount != 0 && entries[i].graphic->mainTexture().get() != b.spans[i].texture) return true;
    return false;
}

void CanvasBatcher::update() {
    const auto& roots = ui_.rootCanvases();
    bool reassemble = false;
    // Batches follow the canvases' order; a canvas new among the roots gets a new batch.
    for (size_t i = 0; i < roots.size(); ++i) {
        // Slots before i are settled, so the search starts at i. With batches A, B, C and roots C,
        // A, B, the first swap gives C, B, A and the second C, A, B, and no batch is rebuilt.
        size_t j = i;
        while (j < batches_.size() && batches_[j].canvas != roots[i]) ++j;
        if (j == batches_.size()) {
            batches_.insert(batches_.begin() + static_cast<std::ptrdiff_t>(i), Batch{});
            batches_[i].canvas = roots[i];
            batches_[i].layoutStamp = kNeverBatched;
            reassemble = true;
        } else if (j != i) {
            std::swap(batches_[i], batches_[j]);
            reassemble = true;
        }
    }
    // The loop above has put the roots' batches in front, so what is left at the end belongs to
    // canvases no longer among the roots.
    if (batches_.size() > roots.size()) {
        batches_.resize(roots.size());
        reassemble = true;
    }
    for (size_t i = 0; i < roots.size(); ++i) {
        Batch& b = batches_[i];
        const Canvas& canvas = *roots[i];
        // A new walk renumbered the entries, so the spans say nothing about them.
        if (b.layoutStamp != canvas.layoutStamp() || (b.contentStamp != canvas.contentStamp() && !patch(canvas, b)) ||
            texturesChanged(canvas, b)) {
            batch(canvas, b);
            reassemble = true;
        }
        // Moving between screen and scene changes the batch's place in the frame and how its
        // commands are clipped and joined, though its vertices may be the same.
        if (b.inScene != canvas.drawnInScene()) {
            b.inScene = canvas.drawnInScene();
            reassemble = true;
        }
    }
    if (reassemble)
        assemble();
    else
        for (Batch& b : batches_) copyChanges(b);
    // Cameras and canvases in the scene move without their vertices changing places in the list.
    for (size_t i = 0; i < roots.size(); ++i) {
        const Batch& b = batches_[i];
        if (!b.inScene) continue;
        const Canvas& canvas = *roots[i];
        // The index is valid because each change to the batches' order or placement has led to
        // assemble(), which assigns it.
        PlacedCanvas& p = frame_.placed[b.placedIndex];
        p.camera = canvas.drawingCamera();
        p.layer = canvas.gameObject()->layer();
        p.center = canvas.transform()->position();
        p.sortingOrder = canvas.sortingOrder();
    }
}

void CanvasBatcher::assemble() {
    frame_.clear();
    // The canvases over the screen first, then those in the scene, each with commands of its own.
    for (bool inScene : {false, true})
        for (Batch& b : batches_) {
            if (b.inScene != inScene) continue;
            // The bases are kept in the batch, since copyChanges() uses them on later updates to
            // find its part of the frame.
            b.vertexBase = static_cast<uint32_t>(frame_.vertices.size());
            b.indexBase = static_cast<uint32_t>(frame_.indices.size());
            frame_.vertices.insert(frame_.vertices.end(), b.list.vertices.begin(), b.list.vertices.end());
            for (uint32_t i : b.list.indices) frame_.indices.push_back(b.vertexBase + i);
            const auto firstCommand = static_cast<uint32_t>(frame_.commands.size());
            // Works on a copy, because the batch's own commands must stay relative to its own list
            // for the next assembly.
            for (DrawCommand run : b.list.commands) {
                run.firstIndex += b.indexBase;
                // The clip rectangle comes from world corners, which are screen pixels only under
                // a canvas over the screen. Dropping it before addRun() also lets runs join that
                // differed only in their clip.
                if (inScene) run.clipped = false;
                // A canvas in the scene draws on its own: its first run joins nothing before it.
                if (inScene && frame_.commands.size() == firstCommand)
                    frame_.commands.push_back(std::move(run));
                else
                    addRun(frame_.commands, run);
            }
            if (inScene) {
                b.placedIndex = static_cast<uint32_t>(frame_.placed.size());
                PlacedCanvas& p = frame_.placed.emplace_back();
                p.firstCommand = firstCommand;
                p.commandCount = static_cast<uint32_t>(frame_.commands.size()) - firstCommand;
            }
            // The whole batch has just been copied, so earlier patches have nothing left to carry
            // over.
            b.dirtyVertexFrom = b.dirtyVertexTo = b.dirtyIndexFrom = b.dirtyIndexTo = 0;
        }
}

void CanvasBatcher::copyChanges(Batch& b) {
    // With a vertex base of 100, dirty vertices 8..12 go to 108..112 of the frame. Sizes cannot
    // have changed here, as that would have led to assemble().
    if (b.dirtyVertexFrom < b.dirtyVertexTo)
        std::copy(b.list.vertices.begin() + b.dirtyVertexFrom, b.list.vertices.begin() + b.dirtyVertexTo,
                  frame_.vertices.begin() + b.vertexBase + b.dirtyVertexFrom);
    // Indices are shifted one by one, because the frame counts them from its own first vertex and
    // not the batch's.
    for (uint32_t i = b.dirtyIndexFrom; i < b.dirtyIndexTo; ++i)
        frame_.indices[b.indexBase + i] = b.vertexBase + b.list.indices[i];
    b.dirtyVertexFrom = b.dirtyVertexTo = b.dirtyIndexFrom = b.dirtyIndexTo = 0;
}

void CanvasBatcher::build(DrawList& list) {
    update();
    // Passing the frame list itself skips copying it onto itself.
    if (&list != &frame_) list = frame_;
}

void CanvasBatcher::attach(Drawer& drawer) {
    // Attaching again replaces the earlier handler, so a frame is not drawn twice.
    detach();
    drawer_ = &drawer;
    // Set at once, so that a layout made before the first draw already has the drawer's size. The
    // drawer is held by address and must outlive the attachment.
    ui_.setScreenSize({static_cast<float>(drawer.width()), static_cast<float>(drawer.height())});
    handler_ = ui_.engine().addStageHandler(Stage::Draw, StagePosition::DrawFrame, [this] {
        update();
        drawer_->draw(frame_);
        // Read again after drawing, so a size that changed by then applies to the next frame.
        ui_.setScreenSize({static_cast<float>(drawer_->width()), static_cast<float>(drawer_->height())});
    });
}

void CanvasBatcher::detach() {
    // A null drawer means no handler is registered, so repeated calls do nothing.
    if (!drawer_) return;
    ui_.engine().removeStageHandler(handler_);
    drawer_ = nullptr;
}

}  // namespace engine
