#pragma once
// Mesh modifiers that draw tinted, offset copies of a graphic's mesh beneath it: Shadow (one
// copy at effectDistance) and Outline (four copies at the diagonals of effectDistance).
#include "engine/ui/Graphic.h"

#include <span>
#include <vector>

namespace engine {

class Shadow : public MeshModifier {
    QM_COMPONENT(Shadow)
public:
    Color effectColor() const { return effectColor_; }
    void setEffectColor(Color c);
    Vector2 effectDistance() const { return effectDistance_; }
    void setEffectDistance(Vector2 d);
    // The copies take the glyphs' own alpha times the effect colour's (else the colour's alone).
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void setUseGraphicAlpha(bool on);

    void modifyMesh(VertexHelper& vh) override;

protected:
    // Adds one copy of the current mesh per offset, all drawn before the original.
    void addCopies(VertexHelper& vh, std::span<const Vector2> offsets);

private:
    Color effectColor_{0, 0, 0, 0.5f};
    Vector2 effectDistance_{1, -1};
    bool useGraphicAlpha_ = true;
    std::vector<uint32_t> indexScratch_;
};

class Outline : public Shadow {
    QM_COMPONENT(Outline)
public:
    void modifyMesh(VertexHelper& vh) override;
};

}  // namespace engine
