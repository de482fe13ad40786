#pragma once
// Text in the scene: a string laid out by the UI's text generator and drawn as one quad a glyph
// in the object's XY plane, facing a camera that looks down +Z. The generator works in font
// pixels; one font pixel is characterSize / 10 units, so a 10-pixel font at characterSize 1 is
// about one unit high. The anchor says which point of the text block lies at the object's
// origin; the alignment places the lines within the block. Rich text tags (<color>, <b>, <i>,
// <size>) are read when richText is on.
//
// Materials: "Unlit/Transparent" unless others are set. The font's glyph atlas reaches the
// shader as "_MainTex" of a copy of the material; the colour goes to the vertex colours (as do
// the colours of rich text). The mesh is rebuilt only after a change, or when the font's atlas
// has grown (every glyph moved); an unchanged text draws without allocating.
#include "engine/render/Renderer.h"
#include "engine/ui/text/Font.h"
#include "engine/ui/text/TextGenerator.h"

#include <memory>
#include <string>

namespace engine {

enum class TextAlignment { Left, Center, Right };

class TextMesh : public Renderer {
    QM_COMPONENT(TextMesh)
public:
    TextMesh();

    const std::string& text() const { return text_; }
    void setText(std::string text);

    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> font);
    // The name the font was loaded by (template field), as UI texts name theirs (Font::shared).
    const std::string& fontPath() const { return fontPath_; }
    void setFontPath(std::string path);

    // Pixels (at least 1).
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    float characterSize() const { return characterSize_; }
    void setCharacterSize(float size);
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float spacing);
    // Unknown anchors and alignments are refused with an error line.
    TextAnchor anchor() const { return anchor_; }
    void setAnchor(TextAnchor anchor);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);
    Color color() const { return color_; }
    void setColor(Color color);
    bool richText() const { return richText_; }
    void setRichText(bool on);

    Bounds bounds() const override;
    void render(RenderSink& sink, const RenderView& view) override;

    // The quads as last built (object space), for whoever inspects what is drawn.
    const Mesh& mesh() const;

    // The material text meshes start with.
    static const std::shared_ptr<Material>& defaultMaterial();

private:
    // Brings the mesh up to date (bounds() needs it before the first drawing, to be culled right).
    void rebuildIfNeeded() const;

    std::string text_;
    std::shared_ptr<Font> font_;
    std::string fontPath_;
    int fontSize_ = 14;
    float characterSize_ = 1;
    float lineSpacing_ = 1;
    TextAnchor anchor_ = TextAnchor::UpperLeft;
    TextAlignment alignment_ = TextAlignment::Left;
    Color color_ = Color::white();
    bool richText_ = true;

    // Built lazily, by whichever of bounds() and render() asks first after a change.
    mutable TextGenerator generator_;
    mutable Mesh mesh_{"TextMesh"};
    mutable bool dirty_ = true;
    mutable int builtAtlasWidth_ = 0, builtAtlasHeight_ = 0;
};

}  // namespace engine
