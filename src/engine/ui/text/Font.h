#pragma once
// A TrueType/OpenType font (FreeType for glyph images, HarfBuzz for shaping) and its glyph atlas:
// one 8-bit alpha bitmap into which glyphs are rendered the first time a text uses them, at the
// pixel size and style (synthetic bold, slanted italic) it asks for. The atlas grows (doubling,
// up to kMaxAtlasSize on a side) when it is full; atlasVersion() changes whenever its pixels or
// its size change, so whoever uploads it as a texture, or keeps texture coordinates into it,
// knows to do that again.
#include "engine/ui/text/TextGenerationSettings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct hb_font_t hb_font_t;

namespace engine {

class Font {
public:
    static constexpr int kInitialAtlasSize = 256;
    static constexpr int kMaxAtlasSize = 4096;
    static constexpr int kMaxPixelSize = 512;  // larger sizes are drawn at this size

    // Where a rendered glyph sits in the atlas, and how its image sits against the pen on the
    // baseline (bearingY is the height of the image's top above the baseline, Y up).
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int bearingX = 0, bearingY = 0;
    };

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Folders that UI texts name their fonts relative to, searched in order (the writable content
    // folder first, then the packaged one). None until the program sets them, on the main thread,
    // before any text loads its font.
    static void setContentFolders(std::vector<std::string> folders);
    // The file a font name stands for. An absolute path is taken as it stands. A relative one is
    // looked for below each content folder in turn and, when the content does not ship it, among
    // the system's fonts by its file name (the user's font folders, then /usr/local/share/fonts
    // and /usr/share/fonts): "fonts/DejaVuSans.ttf" is the content's copy, or else the system's
    // DejaVuSans.ttf. Nullopt when neither has it.
    static std::optional<std::string> locate(const std::string& name);

    // Reads the font file that the name stands for (see locate). On failure keeps why in error()
    // (naming the files it tried), and the font stays unloaded (a font that was loaded before
    // keeps its old face).
    bool load(const std::string& name);
    // The font a name stands for, loaded once and shared by every text that names it (main
    // thread only). One that cannot be loaded is tried again next time; meanwhile texts naming
    // it are drawn in the default font, with one warning a name, rather than left blank. Null only
    // when the default font cannot be loaded either.
    static std::shared_ptr<Font> shared(const std::string& name);
    // The content's or the system's DejaVu Sans.
    static constexpr const char* kDefaultName = "fonts/DejaVuSans.ttf";
    // The font of kDefaultName, shared; null when it cannot be loaded.
    static std::shared_ptr<Font> defaultFont() { return shared(kDefaultName); }
    bool loaded() const;
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }  // the file read
    const std::string& family() const { return family_; }
    const std::string& style() const { return style_; }

    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const uint8_t* atlasPixels() const { return atlas_.data(); }  // row 0 is the top row
    uint64_t atlasVersion() const { return atlasVersion_; }

    // Line metrics at a pixel size, in pixels: ascent above the baseline, and the distance from
    // one baseline to the next.
    float ascender(int pixelSize) const;
    float lineHeight(int pixelSize) const;

    // What the text generator uses: the shaping font at a pixel size (positions in 1/64 pixel),
    // and a glyph's place in the atlas, rendered on first use. Returns null when the glyph has no
    // image (a space) or the atlas cannot take it any more (logged once).
    hb_font_t* shaper(int pixelSize);
    const Glyph* glyph(uint32_t glyphIndex, int pixelSize, FontStyle style);
    // Extra advance of synthetic bold at a pixel size, in pixels.
    static float boldExtra(int pixelSize) { return static_cast<float>(pixelSize) / 24.0f; }

private:
    struct Face;
    bool place(int width, int height, int& x, int& y);
    bool grow();

    std::unique_ptr<Face> face_;
    std::string error_, path_, family_, style_;
    std::vector<uint8_t> atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    uint64_t atlasVersion_ = 0;
    // Shelf packing: glyphs fill rows left to right; a row is as tall as its tallest glyph.
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool atlasFullLogged_ = false;
};

}  // namespace engine
