#pragma once
// The DejaVu fonts that the text tests lay out with, loaded once per test program.
#include "engine/ui/text/Font.h"
#include "engine/ui/text/TextGenerator.h"

#include <gtest/gtest.h>

#include <string>

namespace texttest {

inline const char* kSans = "DejaVuSans.ttf";
inline const char* kSansBold = "DejaVuSans-Bold.ttf";

inline engine::Font& sans() {
    static engine::Font font;
    if (!font.loaded()) font.load(kSans);
    return font;
}

// Settings for a rectangle of the given size, origin at its top left corner.
inline engine::TextGenerationSettings settings(float width, float height, int size = 20) {
    engine::TextGenerationSettings s;
    s.font = &sans();
    s.fontSize = size;
    s.generationExtents = {width, height};
    s.pivot = {0, 1};
    return s;
}

// The quad of character k: true when all four corners coincide.
inline bool emptyQuad(const engine::TextGenerator& g, int k) {
    const auto& v = g.verts();
    for (int i = 1; i < 4; ++i)
        if (!(v[k * 4 + i].position == v[k * 4].position)) return false;
    return true;
}

inline float quadLeft(const engine::TextGenerator& g, int k) { return g.verts()[k * 4].position.x; }
inline float quadRight(const engine::TextGenerator& g, int k) { return g.verts()[k * 4 + 1].position.x; }
inline float quadTop(const engine::TextGenerator& g, int k) { return g.verts()[k * 4].position.y; }

}  // namespace texttest
