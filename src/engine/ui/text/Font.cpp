/*
 * Finds a font file, opens it for FreeType and HarfBuzz over the same bytes, and packs rendered
 * glyph images into one growing alpha bitmap. Control enters through shared() or load(), which
 * look in the content folders and then among the system's fonts; after that the font hands out
 * shaping handles and glyph places on demand. What is tied to one opened file sits in a Face that
 * is replaced as a whole, while the atlas pixels and packing position sit in the Font and are
 * reset with it. The caches carry no lock, so calls must not overlap.
 */
#include "engine/ui/text/Font.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {
// Slant of synthetic italic: x += 0.2 y, in 16.16 fixed point.
constexpr FT_Fixed kItalicShear = 0x3333;

// Metrics, shaping and glyph images all pass their size through here, so they agree on it: 0 or a
// negative size becomes 1, and 900 becomes 512.
int clampPixels(int px) { return std::clamp(px, 1, Font::kMaxPixelSize); }

std::vector<std::string>& contentFolders() {
    static std::vector<std::string> folders;
    return folders;
}

// The folders that hold the system's and the user's fonts on a desktop.
std::vector<std::filesystem::path> systemFontFolders() {
    // Order matters, since the first folder that has a name wins: the user's folders come before
    // the system's. A non-empty XDG_DATA_HOME replaces ~/.local/share and is not searched in
    // addition to it.
    std::vector<std::filesystem::path> folders;
    const char* home = std::getenv("HOME");
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        folders.emplace_back(std::filesystem::path(data) / "fonts");
    else if (home && *home)
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    if (home && *home) folders.emplace_back(std::filesystem::path(home) / ".fonts");
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

// The system's font files by file name, gathered once. The first folder that has a name wins,
// and within a folder the path that sorts first, so that every run picks the same file.
const std::map<std::string, std::string>& systemFontsByFileName() {
    static const std::map<std::string, std::string> fonts = [] {
        std::map<std::string, std::string> byName;
        for (const auto& folder : systemFontFolders()) {
            std::map<std::string, std::string> here;
            // With an error code the walk does not throw: a folder that is missing or unreadable
            // gives no entries, and an error midway ends that folder alone, keeping the names
            // found so far.
            std::error_code error;
            for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
                 it.increment(error)) {
                if (!it->is_regular_file(error)) continue;
                std::string path = it->path().generic_string();
                auto [entry, added] = here.emplace(files::fileNameOf(path), path);
                // A directory is walked in no particular order, so two files of one name are
                // settled by comparing paths: of a/X.ttf and b/X.ttf, the first is kept whichever
                // turns up first.
                if (!added && path < entry->second) entry->second = std::move(path);
            }
            byName.merge(here);  // adds only names that earlier folders did not have
        }
        return byName;
    }();
    return fonts;
}

}  // namespace

// Fonts that shared() has already loaded keep the file they came from; new folders count only for
// later lookups.
void Font::setContentFolders(std::vector<std::string> folders) { contentFolders() = std::move(folders); }

std::optional<std::string> Font::locate(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // An absolute path is not checked for existence here; load() finds out when it reads the file.
    if (name.front() == '/') return name;
    for (const auto& folder : contentFolders()) {
        // Adds a slash only where one is needed: "content" and "content/" both give
        // "content/fonts/A.ttf" for "fonts/A.ttf", and an empty folder leaves the name as it is.
        std::string path = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
        if (files::isFile(path)) return path;
    }
    const auto& system = systemFontsByFileName();
    if (auto it = system.find(std::string(files::fileNameOf(name))); it != system.end()) return it->second;
    return std::nullopt;
}

// Owns one opened font file and what is derived from it. Replacing the Face drops the glyph cache
// and the shaping fonts too, so pointers that glyph() and shaper() gave out end with it.
struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string bytes;  // both FreeType and HarfBuzz read the font from here
    hb_face_t* shapingFace = nullptr;
    std::vector<std::pair<int, hb_font_t*>> shapers;  // one per pixel size in use
    // The pixel size the FreeType face is set to. Setting a size, even the same one again, makes
    // the hinting interpreter run the font's size program again on the next glyph, which costs
    // several times the glyph itself.
    int facePixelSize = 0;
    // A glyph without an image, such as a space, is stored as well, with hasImage false, so that
    // it is not loaded and rendered again each time it occurs.
    struct Entry {
        Glyph glyph;
        bool hasImage = false;
    };
    // glyph() returns pointers into these entries. They survive later insertions, because an
    // unordered_map does not move its elements when it rehashes.
    std::unordered_map<uint64_t, Entry> glyphs;

    // Users go before what they use: shaping fonts, then their face, then the FreeType face, then
    // its library. The bytes are a member and so are freed after this body, when nothing reads
    // them any more. The null checks let a load that stopped halfway clean up through the same
    // path.
    ~Face() {
        for (auto& [px, f] : shapers) hb_font_destroy(f);
        if (shapingFace) hb_face_destroy(shapingFace);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Defined here and not in the header because unique_ptr needs the complete Face to destroy it.
Font::Font() = default;
Font::~Font() = default;

bool Font::loaded() const { return face_ != nullptr; }

// The map keeps a reference to each font it has loaded, so such a font lives until the program
// ends. Failed names are not stored in it, only in the set of names already warned about.
std::shared_ptr<Font> Font::shared(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Font>> fonts;
    static std::set<std::string> warned;
    if (auto it = fonts.find(name); it != fonts.end()) return it->second;
    auto font = std::make_shared<Font>();
    if (font->load(name)) {
        fonts.emplace(name, font);
        return font;
    }
    // Stops the recursion: defaultFont() calls shared() with this same name, which would go on
    // without end if a missing default font fell back to itself.
    if (name == kDefaultName) {
        if (warned.insert(name).second) log::error("{}; texts cannot be drawn", font->error());
        return nullptr;
    }
    if (warned.insert(name).second) log::warn("{}; the default font {} is used instead", font->error(), kDefaultName);
    return defaultFont();
}

// Builds the new face in a local object and touches the members only after the last check has
// passed, which is how a failed load leaves an earlier font usable.
bool Font::load(const std::string& name) {
    auto fail = [&](std::string why) {
        error_ = fmt::format("Font: cannot load '{}': {}", name, why);
        return false;
    };
    const auto found = locate(name);
    if (!found) {
        std::string tried;
        if (!name.empty() && name.front() != '/')
            for (const auto& folder : contentFolders())
                tried += (tried.empty() ? "" : ", ") + (folder.empty() || folder.back() == '/' ? folder : folder + "/") + name;
        return fail(tried.empty() ? "no system font has that file name"
                                  : "the content folders hold no such file (tried " + tried +
                                        "), and no system font has that file name");
    }
    const std::string& path = *found;
    auto face = std::make_unique<Face>();
    try {
        face->bytes = files::readBytes(path);
    } catch (const std::exception&) {
        return fail("the file cannot be opened");
    }
    if (face->bytes.empty()) return fail("the file is empty");
    if (FT_Init_FreeType(&face->library) != 0) return fail("FreeType did not start");
    FT_Error err = FT_New_Memory_Face(face->library, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                                      static_cast<FT_Long>(face->bytes.size()), 0, &face->face);
    if (err != 0) return fail(fmt::format("not a font file FreeType can read (error {})", err));
    // glyph() loads outlines only and asks FreeType to skip embedded bitmaps, so a font made of
    // bitmaps alone would draw nothing.
    if (!FT_IS_SCALABLE(face->face)) return fail("the font has no scalable outlines");

    // The blob refers to the bytes without copying them, which is why they live in the Face.
    // Destroying the blob below gives up only this reference; the shaping face holds its own.
    hb_blob_t* blob = hb_blob_create(face->bytes.data(), static_cast<unsigned>(face->bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face->shapingFace = hb_face_create(blob, 0);
    hb_blob_destroy(blob);

    face_ = std::move(face);
    error_.clear();
    path_ = path;
    family_ = face_->face->family_name ? face_->face->family_name : "";
    style_ = face_->face->style_name ? face_->face->style_name : "";
    // The atlas and the packing position restart together with the empty glyph cache of the new
    // face. The version is raised and not reset, so that a holder of an earlier number still sees
    // a change.
    atlasWidth_ = atlasHeight_ = kInitialAtlasSize;
    atlas_.assign(static_cast<size_t>(atlasWidth_) * atlasHeight_, 0);
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    atlasFullLogged_ = false;
    ++atlasVersion_;
    return true;
}

// Scales font units to pixels without rounding: an ascender of 1900 in an em of 2048 units gives
// 29.6875 at 32 pixels. The cast to float comes first so that nothing is lost to integer division.
float Font::ascender(int pixelSize) const {
    if (!face_) return 0;
    return static_cast<float>(clampPixels(pixelSize)) * face_->face->ascender / face_->face->units_per_EM;
}

float Font::lineHeight(int pixelSize) const {
    if (!face_) return 0;
    return static_cast<float>(clampPixels(pixelSize)) * face_->face->height / face_->face->units_per_EM;
}

hb_font_t* Font::shaper(int pixelSize) {
    if (!face_) return nullptr;
    int px = clampPixels(pixelSize);
    for (auto& [size, f] : face_->shapers)
        if (size == px) return f;
    hb_font_t* f = hb_font_create(face_->shapingFace);
    // HarfBuzz works in whole numbers, so the em is scaled to 64 steps a pixel: at 16 pixels it is
    // 1024, and an advance of half an em comes back as 512, which is 8 pixels.
    hb_font_set_scale(f, px * 64, px * 64);
    face_->shapers.emplace_back(px, f);
    return f;
}

const Font::Glyph* Font::glyph(uint32_t glyphIndex, int pixelSize, FontStyle style) {
    if (!face_) return nullptr;
    int px = clampPixels(pixelSize);
    // Style fills the two lowest bits, the pixel size the bits above and the glyph index the upper
    // half, so no two combinations share a key. Glyph 5 in bold at 16 pixels has 16 * 4 + 1 = 65
    // in its lower half.
    uint64_t key = (uint64_t{glyphIndex} << 32) | (static_cast<uint64_t>(px) << 2) | static_cast<uint64_t>(style);
    if (auto it = face_->glyphs.find(key); it != face_->glyphs.end())
        return it->second.hasImage ? &it->second.glyph : nullptr;

    FT_Face f = face_->face;
    Face::Entry entry;
    if (face_->facePixelSize != px && FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px)) == 0)
        face_->facePixelSize = px;
    // If sizing, loading or rendering fails, the entry is still stored below without an image, so
    // the glyph counts as blank and is not tried again while this face lives.
    if (face_->facePixelSize == px &&
        FT_Load_Glyph(f, glyphIndex, FT_LOAD_NO_BITMAP) == 0 && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline& outline = f->glyph->outline;
        // Slant and weight change the outline, so both have to be applied before FT_Render_Glyph
        // turns it into a bitmap. A point 20 pixels above the baseline moves about 4 pixels to the
        // right.
        if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) {
            FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
            FT_Outline_Transform(&outline, &shear);
        }
        if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) {
            // Outline coordinates are in 1/64 pixel: at 48 pixels boldExtra is 2, so the strength
            // is 128. The text generator widens advances by the same boldExtra, which gives the
            // thicker glyph its room.
            auto strength = static_cast<FT_Pos>(boldExtra(px) * 64);
            FT_Outline_EmboldenXY(&outline, strength, strength);
        }
        if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = f->glyph->bitmap;
            int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
            int x = 0, y = 0;
            if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                if (place(w, h, x, y)) {
                    // Rows are copied one at a time because the two bitmaps have different
                    // strides. atlasWidth_ must be read after place(), which may have swapped in a
                    // wider atlas.
                    for (int row = 0; row < h; ++row)
                        std::memcpy(&atlas_[static_cast<size_t>(y + row) * atlasWidth_ + x],
                                    bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch, static_cast<size_t>(w));
                    entry.glyph = {x, y, w, h, f->glyph->bitmap_left, f->glyph->bitmap_top};
                    entry.hasImage = true;
                    ++atlasVersion_;
                } else {
                    if (!atlasFullLogged_)
                        log::warn("Font '{}': the glyph atlas is full at {}x{}; glyphs that do not fit are not drawn",
                                  family_, atlasWidth_, atlasHeight_);
                    atlasFullLogged_ = true;
                    return nullptr;  // not remembered: a later, smaller glyph may still fit
                }
            }
        }
    }
    auto [it, inserted] = face_->glyphs.emplace(key, entry);
    return it->second.hasImage ? &it->second.glyph : nullptr;
}

// Finds room on the current shelf, opens a new one below it, or grows the atlas and tries again.
// It ends because each retry follows a doubling, and grow() refuses past the largest size.
bool Font::place(int width, int height, int& x, int& y) {
    // One pixel of space around each glyph keeps bilinear sampling from bleeding into neighbours.
    int w = width + 1, h = height + 1;
    for (;;) {
        if (w > atlasWidth_) {
            if (!grow()) return false;
            continue;
        }
        // With 250 of 256 columns taken, a glyph 10 wide needs 11 and starts a new shelf. What is
        // left at the right of the old shelf is not used again.
        if (shelfX_ + w > atlasWidth_) {
            shelfY_ += shelfHeight_;
            shelfX_ = 0;
            shelfHeight_ = 0;
        }
        // One doubling may not help: at 256x512 grow() widens first, the shelf still does not fit
        // below, and the next pass doubles the height.
        if (shelfY_ + h > atlasHeight_) {
            if (!grow()) return false;
            continue;
        }
        x = shelfX_;
        y = shelfY_;
        shelfX_ += w;
        shelfHeight_ = std::max(shelfHeight_, h);
        return true;
    }
}

// Doubles the shorter side, or the height when both are equal: 256x256, 256x512, 512x512 and so
// on, until both sides are at the limit.
bool Font::grow() {
    int newWidth = atlasWidth_, newHeight = atlasHeight_;
    if (atlasHeight_ <= atlasWidth_ && atlasHeight_ < kMaxAtlasSize)
        newHeight *= 2;
    else if (atlasWidth_ < kMaxAtlasSize)
        newWidth *= 2;
    else
        return false;
    // Rows keep their row and column, so glyph places and the open shelf remain valid. Texture
    // coordinates do not, as they are divided by the atlas size, and pointers from atlasPixels()
    // end here.
    std::vector<uint8_t> bigger(static_cast<size_t>(newWidth) * newHeight, 0);
    for (int row = 0; row < atlasHeight_; ++row)
        std::memcpy(&bigger[static_cast<size_t>(row) * newWidth], &atlas_[static_cast<size_t>(row) * atlasWidth_],
                    static_cast<size_t>(atlasWidth_));
    atlas_ = std::move(bigger);
    atlasWidth_ = newWidth;
    atlasHeight_ = newHeight;
    ++atlasVersion_;
    return true;
}

}  // namespace engine
