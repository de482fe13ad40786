#pragma once
// One frame of UI drawing, ready for a drawer: vertices in screen pixels (origin bottom-left,
// Y up), triangles as index triples, and commands that draw runs of indices with one texture,
// optionally clipped to a screen rectangle. Reused from frame to frame: clear() keeps storage.
#include "engine/base/Math.h"
#include "engine/base/UIVertex.h"
#include "engine/render/Texture2D.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct DrawCommand {
    std::shared_ptr<Texture2D> texture;  // never null: untextured meshes use Texture2D::white()
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clipped = false;
    Rect clip;  // screen pixels, when clipped
};

struct DrawList {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;

    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace engine
