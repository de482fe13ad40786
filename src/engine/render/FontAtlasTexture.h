#pragma once
// A font's glyph atlas as a texture, for everything that draws text (UI labels, text meshes).
#include "engine/render/Texture2D.h"
#include "engine/ui/text/Font.h"

#include <memory>

namespace engine {

// One alpha texture per font, refreshed from the atlas whenever the atlas changed (glyphs added,
// grown). Null for no font, a font that is not loaded, or an atlas that is still empty.
std::shared_ptr<Texture2D> fontAtlasTexture(const std::shared_ptr<Font>& font);

}  // namespace engine
