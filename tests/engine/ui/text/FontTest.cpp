/*
 * Checks font loading, the search behind a font name and the glyph atlas, using the real DejaVu
 * files. Tests that render glyphs load a Font of their own, so its cache and atlas start fresh and
 * nothing drawn elsewhere affects the sizes and versions they compare. They call glyph() and then
 * read the atlas through the position and size in the entry it returns. The content folders are
 * different: they are shared by the whole class, so the test that sets them also clears them at
 * its end.
 */
#include "TextFixture.h"

#include "engine/base/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::Font;
using engine::FontStyle;

namespace {

TEST(Font, LoadsFamilyAndStyleOfRealFonts) {
    Font regular, bold;
    ASSERT_TRUE(regular.load(texttest::kSans));
    ASSERT_TRUE(bold.load(texttest::kSansBold));
    EXPECT_EQ(regular.family(), "DejaVu Sans");
    EXPECT_EQ(regular.style(), "Book");
    EXPECT_EQ(bold.style(), "Bold");
    EXPECT_EQ(regular.atlasWidth(), Font::kInitialAtlasSize);
    EXPECT_GT(regular.lineHeight(20), regular.ascender(20));
}

TEST(Font, RefusesMissingAndBrokenFilesWithAClearError) {
    testsupport::TempDir dir;
    std::string junk = (dir.path() / "junk.ttf").string();
    testsupport::writeFile(junk, "this is not a font");
    // Two ways to fail: a path with no file behind it, and a file whose bytes are not a font.
    // Either way the error names the path, and the Font answers null to shaper() and glyph()
    // instead of acting half loaded.
    for (const std::string& path : {(dir.path() / "missing.ttf").string(), junk}) {
        engine::LogCapture log;
        Font f;
        EXPECT_FALSE(f.load(path)) << path;
        EXPECT_FALSE(f.loaded());
        EXPECT_NE(f.error().find(path), std::string::npos);
        EXPECT_EQ(f.shaper(20), nullptr);
        EXPECT_EQ(f.glyph(36, 20, FontStyle::Normal), nullptr);
    }
}

// Content folders first, in order; then the system's font of the same file name; else a clear error.
TEST(Font, FindsANameInTheContentFoldersThenAmongTheSystemsFonts) {
    testsupport::TempDir dir;
    const auto systemCopy = Font::locate("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(systemCopy);
    EXPECT_TRUE(systemCopy->ends_with("/DejaVuSans.ttf")) << *systemCopy;
    const std::string bold = *Font::locate(texttest::kSansBold);
    std::filesystem::create_directories(dir / "packaged/fonts");
    std::filesystem::create_directories(dir / "data/fonts");
    // The packaged DejaVuSans.ttf is really the bold face, so style() tells below which file was
    // loaded. Label.ttf lies in both folders, so the path found for it shows which folder is
    // searched first.
    std::filesystem::copy_file(bold, dir / "packaged/fonts/DejaVuSans.ttf");
    std::filesystem::copy_file(bold, dir / "packaged/fonts/Label.ttf");
    std::filesystem::copy_file(*systemCopy, dir / "data/fonts/Label.ttf");
    // One folder ends in a slash and the other does not; the paths expected below have a single
    // slash either way.
    Font::setContentFolders({(dir / "data").string() + "/", (dir / "packaged").string()});

    EXPECT_EQ(Font::locate("fonts/Label.ttf"), (dir / "data/fonts/Label.ttf").string());
    EXPECT_EQ(Font::locate("fonts/DejaVuSans.ttf"), (dir / "packaged/fonts/DejaVuSans.ttf").string());
    Font shipped;
    ASSERT_TRUE(shipped.load("fonts/DejaVuSans.ttf"));
    EXPECT_EQ(shipped.style(), "Bold");  // the content's file, not the system's
    EXPECT_EQ(Font::locate(bold), bold);  // absolute paths stand as they are

    engine::LogCapture log;
    Font missing;
    EXPECT_EQ(Font::locate("fonts/NoSuchFace-Quillmoor.ttf"), std::nullopt);
    EXPECT_FALSE(missing.load("fonts/NoSuchFace-Quillmoor.ttf"));
    EXPECT_EQ(missing.error(), "Font: cannot load 'fonts/NoSuchFace-Quillmoor.ttf': the content folders hold no such "
                               "file (tried " + (dir / "data").string() + "/fonts/NoSuchFace-Quillmoor.ttf, " +
                                   (dir / "packaged").string() + "/fonts/NoSuchFace-Quillmoor.ttf), and no system "
                                   "font has that file name");
    EXPECT_EQ(Font::locate(""), std::nullopt);

    // Texts naming a font that cannot be loaded are drawn in the default font, with one warning.
    const auto fallback = Font::shared("fonts/NoSuchFace-Quillmoor.ttf");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, Font::shared(Font::kDefaultName));
    // A repeated request takes the same fallback and must stay silent: the count of 1 below covers
    // both calls.
    EXPECT_EQ(Font::shared("fonts/NoSuchFace-Quillmoor.ttf"), fallback);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "Font: cannot load 'fonts/NoSuchFace-Quillmoor.ttf': the content "
                                                "folders hold no such file (tried " +
                                                    (dir / "data").string() + "/fonts/NoSuchFace-Quillmoor.ttf, " +
                                                    (dir / "packaged").string() +
                                                    "/fonts/NoSuchFace-Quillmoor.ttf), and no system font has that "
                                                    "file name; the default font fonts/DejaVuSans.ttf is used instead"),
              1);
    // The folders are class-wide state. Left set, they would steer the lookups of tests that run
    // later in this process.
    Font::setContentFolders({});
}

TEST(Font, GlyphsAreRenderedOnceIntoTheAtlas) {
    Font f;
    ASSERT_TRUE(f.load(texttest::kSans));
    uint64_t before = f.atlasVersion();
    const Font::Glyph* g = f.glyph(36, 32, FontStyle::Normal);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->width, 0);
    EXPECT_GT(g->height, 0);
    // The version rises when a glyph is drawn into the atlas and stands still when the cache
    // answers, so comparing versions shows whether the pixels changed.
    EXPECT_GT(f.atlasVersion(), before);
    uint64_t after = f.atlasVersion();
    EXPECT_EQ(f.glyph(36, 32, FontStyle::Normal), g);  // cached: same entry, atlas untouched
    EXPECT_EQ(f.atlasVersion(), after);
    // Its pixels are in the atlas where it says.
    int ink = 0;
    for (int y = g->y; y < g->y + g->height; ++y)
        for (int x = g->x; x < g->x + g->width; ++x) ink += f.atlasPixels()[y * f.atlasWidth() + x] > 0;
    // The box must hold real coverage, not a stray pixel: a glyph of 20 by 24 has 480 pixels, so
    // at least 49 of them must be non-zero.
    EXPECT_GT(ink, g->width * g->height / 10);
    // Bold is wider than the plain glyph; both are separate entries.
    const Font::Glyph* b = f.glyph(36, 32, FontStyle::Bold);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->width, g->width);
}

// The face keeps the last pixel size it was set to; a glyph is hinted at its own size whatever
// sizes and styles came before it.
TEST(Font, AGlyphsImageDoesNotDependOnTheGlyphsRenderedBeforeIt) {
    // Flattens a glyph into bytes that can be compared: four metrics, then its pixel rows. The
    // atlas position is left out because it depends on what was drawn earlier. A negative bearing
    // wraps in uint8_t, -1 becoming 255, but does so alike on both sides of the comparison.
    auto image = [](Font& f, uint32_t gid, int px, FontStyle style) {
        const Font::Glyph* g = f.glyph(gid, px, style);
        std::vector<uint8_t> pixels;
        if (!g) return pixels;
        pixels = {uint8_t(g->width), uint8_t(g->height), uint8_t(g->bearingX), uint8_t(g->bearingY)};
        for (int y = g->y; y < g->y + g->height; ++y)
            pixels.insert(pixels.end(), f.atlasPixels() + y * f.atlasWidth() + g->x,
                          f.atlasPixels() + y * f.atlasWidth() + g->x + g->width);
        return pixels;
    };
    // Sizes and styles alternate so that a setting left over from one glyph would spoil the next:
    // glyph 37 at 31 px, for example, comes right after an italic at 12 px.
    const struct {
        uint32_t gid;
        int px;
        FontStyle style;
    } order[] = {{36, 12, FontStyle::Normal}, {37, 12, FontStyle::Normal}, {36, 31, FontStyle::Bold},
                 {38, 12, FontStyle::Italic}, {37, 31, FontStyle::Normal}, {38, 9, FontStyle::Normal}};
    Font mixed;
    ASSERT_TRUE(mixed.load(texttest::kSans));
    for (const auto& g : order) {
        Font alone;
        ASSERT_TRUE(alone.load(texttest::kSans));
        const std::vector<uint8_t> expected = image(alone, g.gid, g.px, g.style);
        // Two missing glyphs would also compare equal, so an empty image has to fail here.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(image(mixed, g.gid, g.px, g.style), expected) << "glyph " << g.gid << " at " << g.px << " px";
    }
}

TEST(Font, AtlasGrowsWhenFullAndKeepsItsGlyphs) {
    Font f;
    ASSERT_TRUE(f.load(texttest::kSans));
    const Font::Glyph* first = f.glyph(36, 100, FontStyle::Normal);
    ASSERT_NE(first, nullptr);
    Font::Glyph kept = *first;
    // Takes whole atlas rows, not just the glyph's box, so this copy is indexed with the old width
    // and with row 0 standing for kept.y. The entry itself was copied too, before more glyphs are
    // added.
    std::vector<uint8_t> pixels(f.atlasPixels() + kept.y * f.atlasWidth(),
                                f.atlasPixels() + (kept.y + kept.height) * f.atlasWidth());
    int oldWidth = f.atlasWidth();
    for (uint32_t gid = 37; gid < 37 + 60; ++gid) f.glyph(gid, 100, FontStyle::Normal);
    // Compares areas, so growth in one direction alone would count. The loop below then reads the
    // new atlas at the old x and y: growing may change the row width but not a glyph's position.
    EXPECT_GT(f.atlasWidth() * f.atlasHeight(), Font::kInitialAtlasSize * Font::kInitialAtlasSize);
    // The first glyph's pixels moved with the atlas, unchanged.
    for (int y = 0; y < kept.height; ++y)
        for (int x = 0; x < kept.width; ++x)
            ASSERT_EQ(f.atlasPixels()[(kept.y + y) * f.atlasWidth() + kept.x + x], pixels[y * oldWidth + kept.x + x]);
}

}  // namespace

namespace {

TEST(Font, AFullAtlasRefusesNewGlyphsWithOneWarning) {
    Font f;
    ASSERT_TRUE(f.load(texttest::kSans));
    engine::LogCapture log;
    uint32_t gid = 36;
    int refused = 0;
    // Goes on to a third refusal, because one refusal could not show that the warning is given
    // once. The bound of 2000 ends the loop if the atlas never fills.
    for (; gid < 2000 && refused < 3; ++gid)
        if (!f.glyph(gid, Font::kMaxPixelSize * 2, FontStyle::Bold)) ++refused;  // sizes clamp to the maximum
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(f.atlasWidth(), Font::kMaxAtlasSize);
    EXPECT_EQ(f.atlasHeight(), Font::kMaxAtlasSize);
    EXPECT_EQ(log.count(engine::LogLevel::Warning,
                        "Font 'DejaVu Sans': the glyph atlas is full at 4096x4096; glyphs that do not fit are not drawn"),
              1u);
    EXPECT_NE(f.glyph(36, Font::kMaxPixelSize, FontStyle::Bold), nullptr);  // what is in stays usable
}

}  // namespace
