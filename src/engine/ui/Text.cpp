/*
 * Turns a string and its style into textured quads. Setters store a value and mark the label
 * dirty; onPopulateMesh then gathers the settings, lays the text out in pixels and hands the quads
 * over in units. It also records the atlas size its texture coordinates were made for, which
 * needsRebuild compares with the font's present size. Measuring the preferred size uses a second
 * generator and leaves the mesh's own layout alone.
 */
#include "engine/ui/Text.h"

#include "engine/base/Log.h"
#include "engine/render/FontAtlasTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const std::shared_ptr<Font>& Text::drawnFont() const {
    // A label nobody gave a font (one a script makes) is drawn in the default font, not left blank.
    if (font_) return font_;
    // Fetched on first need and kept from then on, even if it is null, so callers still test the
    // result.
    static const std::shared_ptr<Font> fallback = Font::defaultFont();
    return fallback;
}

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setVerticesDirty();
}

void Text::setFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    fontPath_ = font_ ? font_->path() : std::string();
    // The font decides the texture as well as the glyph quads, so more than the vertices is marked
    // dirty.
    setAllDirty();
}

void Text::setFontPath(std::string path) {
    auto font = path.empty() ? nullptr : Font::shared(path);
    setFont(std::move(font));
    // Stored last, because setFont overwrites fontPath_ with the font's own path, or clears it for
    // a null font.
    fontPath_ = std::move(path);
}

#define QM_TEXT_SETTER(Name, Type, Field) \
    void Text::Name(Type v) {             \
        if (Field == v) return;           \
        Field = v;                        \
        setVerticesDirty();               \
    }
QM_TEXT_SETTER(setFontSize, int, fontSize_)
QM_TEXT_SETTER(setLineSpacing, float, lineSpacing_)
QM_TEXT_SETTER(setSupportRichText, bool, richText_)
QM_TEXT_SETTER(setAlignment, TextAnchor, alignment_)
QM_TEXT_SETTER(setHorizontalOverflow, HorizontalWrapMode, horizontalOverflow_)
QM_TEXT_SETTER(setVerticalOverflow, VerticalWrapMode, verticalOverflow_)
QM_TEXT_SETTER(setFontStyle, FontStyle, fontStyle_)
#undef QM_TEXT_SETTER

float Text::pixelsPerUnit() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas()->scaleFactor() : 1.0f;
}

TextGenerationSettings Text::generationSettings(Vector2 extents) const {
    TextGenerationSettings s;
    // A bare pointer: the settings do not keep the font alive, so they must not outlive it.
    s.font = drawnFont().get();
    s.fontSize = fontSize_;
    s.lineSpacing = lineSpacing_;
    s.richText = richText_;
    s.alignment = alignment_;
    s.horizontalOverflow = horizontalOverflow_;
    s.verticalOverflow = verticalOverflow_;
    s.generationExtents = extents;
    RectTransform* rt = rectTransform();
    s.pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    s.color = color();
    s.fontStyle = fontStyle_;
    s.scaleFactor = pixelsPerUnit();
    return s;
}

std::shared_ptr<Texture2D> Text::mainTexture() const {
    if (auto atlas = fontAtlasTexture(drawnFont())) return atlas;
    return Graphic::mainTexture();
}

bool Text::needsRebuild() const {
    // A grown atlas moves every glyph's texture coordinates.
    const auto& font = drawnFont();
    return font && (font->atlasWidth() != builtAtlasWidth_ || font->atlasHeight() != builtAtlasHeight_);
}

Vector2 Text::preferredSize() const {
    if (!drawnFont()) return {0, 0};
    TextGenerationSettings s = generationSettings({0, 0});
    // With overflow both ways the zero extents do not confine the text, so its natural size is
    // measured. At a scale factor of 2, a measured width of 120 pixels is returned as 60 units.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    measurer_.populate(text_, s);
    float ppu = s.scaleFactor;
    return {measurer_.preferredWidth() / ppu, measurer_.preferredHeight() / ppu};
}

void Text::onPopulateMesh(VertexHelper& vh) {
    RectTransform* rt = rectTransform();
    const auto& font = drawnFont();
    if (!rt || !font) return;
    Rect r = rt->rect();
    TextGenerationSettings s = generationSettings({r.width, r.height});
    if (!generator_.populate(text_, s)) return;
    // Read after populate, so that growth of the atlas during layout counts as part of this build
    // and does not ask for another.
    builtAtlasWidth_ = font->atlasWidth();
    builtAtlasHeight_ = font->atlasHeight();
    const float unitsPerPixel = 1.0f / s.scaleFactor;
    const auto& verts = generator_.verts();
    UIVertex quad[4];
    // Four vertices make one glyph quad; an incomplete group at the end is dropped, so 10 vertices
    // give two quads.
    for (size_t i = 0; i + 3 < verts.size(); i += 4) {
        for (int k = 0; k < 4; ++k) {
            quad[k] = verts[i + static_cast<size_t>(k)];
            quad[k].position = quad[k].position * unitsPerPixel;
        }
        vh.addUIVertexQuad(quad);
    }
}

}  // namespace engine
