#pragma once
// One frame of UI drawing, ready for a drawer: vertices in screen pixels (origin bottom-left,
// Y up), triangles as index triples, and commands that draw runs of indices with one texture
// (and a graphic's own material, when it has one), optionally clipped to a screen rectangle;
// after them, those of the canvases drawn inside the scene, in world space. Reused from frame
// to frame: clear() keeps storage.
#include "engine/base/Math.h"
#include "engine/base/UIVertex.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Material;

struct DrawCommand {
    std::shared_ptr<Texture2D> texture;  // never null: untextured meshes use Texture2D::white()
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clipped = false;
    Rect clip;  // screen pixels, when clipped
    // Null: the UI's default shader. Otherwise its shader and properties, with `texture` as its
    // main texture.
    std::shared_ptr<Material> material;
};

class Camera;

// A canvas drawn inside the scene instead of over it: its vertices are in world space and its
// commands follow those over the screen. Clips do not apply to it.
struct PlacedCanvas {
    // The one camera that draws it (compared, never read); null: a canvas in the world.
    const Camera* camera = nullptr;
    int layer = 0;                   // cameras that see it draw a canvas in the world
    Vector3 center;                  // sorted by among the transparent renderers
    int sortingOrder = 0;
    uint32_t firstCommand = 0, commandCount = 0;
};

struct DrawList {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;
    std::vector<PlacedCanvas> placed;

    // The commands drawn over the screen: those before the placed canvases'.
    size_t overlayCommands() const { return placed.empty() ? commands.size() : placed.front().firstCommand; }

    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
        placed.clear();
    }
};

}  // namespace engine
