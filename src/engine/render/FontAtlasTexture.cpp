/*
 * Keeps one texture per font in a process-wide map and returns it, redrawing its pixels when the
 * font's atlas version has moved on.
 */
#include "engine/render/FontAtlasTexture.h"

#include <map>
#include <span>

namespace engine {

namespace {

struct AtlasTexture {
    std::weak_ptr<Font> font;  // a font made later at the same address is another font
    std::shared_ptr<Texture2D> texture;
    uint64_t version = 0;
};

std::map<const Font*, AtlasTexture>& atlasTextures() {
    static std::map<const Font*, AtlasTexture> textures;
    return textures;
}

}  // namespace

std::shared_ptr<Texture2D> fontAtlasTexture(const std::shared_ptr<Font>& font) {
    if (!font || !font->loaded() || font->atlasWidth() == 0) return nullptr;
    AtlasTexture& at = atlasTextures()[font.get()];
    // A new entry holds no font and one left by a dead font locks to null, so both start over
    // here.
    if (at.font.lock() != font) at = AtlasTexture{font, nullptr, 0};
    // An existing texture is updated in place, so those who already hold it see the new glyphs.
    if (!at.texture || at.version != font->atlasVersion()) {
        std::span<const uint8_t> pixels(font->atlasPixels(),
                                        static_cast<size_t>(font->atlasWidth()) * static_cast<size_t>(font->atlasHeight()));
        if (!at.texture)
            at.texture = Texture2D::fromAlphaBitmap(font->atlasWidth(), font->atlasHeight(), pixels);
        else
            at.texture->updateFromAlphaBitmap(font->atlasWidth(), font->atlasHeight(), pixels);
        at.version = font->atlasVersion();
    }
    return at.texture;
}

}  // namespace engine
