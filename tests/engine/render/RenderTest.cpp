/*
 * Checks the rendering code from image bytes to finished pixels. Small images, zip bundles and
 * shader texts are made in memory or in temporary directories, given to the loaders, and the
 * results compared pixel by pixel or by the message captured from the log. The drawing tests fill
 * a draw list through one quad helper and hand it to an off-screen drawer or a hidden window, with
 * y counted from the bottom. Decode limits, asset loaders and content shaders are set through
 * static or free functions rather than on one object, so the order of such calls matters within a
 * test.
 */
#include "engine/base/Log.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Material.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/RenderAssets.h"
#include "engine/assets/AssetBundle.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"
#include "support/ColorAssertions.h"

#include <SDL.h>
#include <stb_image_write.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <cstdlib>

using engine::Color32;
using engine::DrawList;
using engine::OffscreenDrawer;
using engine::Texture2D;
using engine::UIVertex;

namespace {

using testsupport::rgbaNear;

// Two triangles covering the rectangle (x0, y0)-(x1, y1) with texture coordinates 0..1.
void addQuad(DrawList& list, float x0, float y0, float x1, float y1, Color32 c,
             std::shared_ptr<Texture2D> texture = Texture2D::white()) {
    // Indices count from the start of the whole vertex list, so the quad's own 0..3 are shifted by
    // what is already there. A second quad in a list gets base 4 and the indices 4, 5, 6, 6, 7, 4.
    uint32_t base = static_cast<uint32_t>(list.vertices.size());
    // The corners run from (x0, y0) up, across and down again. Both triangles use corners 0 and 2,
    // which makes that diagonal the shared edge the blending test looks at.
    list.vertices.push_back({{x0, y0, 0}, c, {0, 0}});
    list.vertices.push_back({{x0, y1, 0}, c, {0, 1}});
    list.vertices.push_back({{x1, y1, 0}, c, {1, 1}});
    list.vertices.push_back({{x1, y0, 0}, c, {1, 0}});
    // Taken before the indices are added, since the command names its range by first index and
    // count: the second quad of a list starts at 6.
    uint32_t first = static_cast<uint32_t>(list.indices.size());
    for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) list.indices.push_back(base + i);
    list.commands.push_back({std::move(texture), first, 6, false, {}, nullptr});
}

// An off-screen drawer; every machine the tests run on has the software rasteriser.
std::unique_ptr<OffscreenDrawer> offscreen(int width, int height) {
    std::string error;
    // A failed creation is reported with its message but still returns null, because a fatal
    // assertion cannot be used in a function that returns a value. Callers therefore assert the
    // pointer themselves before using it.
    auto d = OffscreenDrawer::create(width, height, error);
    EXPECT_TRUE(d) << error;
    return d;
}

// A w x h image of `color` written by the encoder for `format` ("png", "jpg" or "tga").
std::string encoded(const char* format, int w, int h, Color32 color) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Copies the colour as four raw bytes, which relies on Color32 being laid out as r, g, b, a,
    // the order the encoders read.
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], &color, 4);
    std::string out;
    // The encoder may deliver its output in several pieces, so each is appended. The lambda
    // captures nothing, as it must convert to a plain function pointer; the string reaches it
    // through the context argument.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    const std::string f = format;
    // PNG also needs the row stride in bytes, w * 4, and JPEG a quality, 95 of 100. Any format
    // name other than these two gives TGA.
    if (f == "png") stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    else if (f == "jpg") stbi_write_jpg_to_func(append, &out, w, h, 4, rgba.data(), 95);
    else stbi_write_tga_to_func(append, &out, w, h, 4, rgba.data());
    return out;
}

// PNG bytes of w x h RGBA pixels, rows top first.
std::string pngOf(int w, int h, const std::vector<Color32>& pixels) {
    std::string out;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    stbi_write_png_to_func(append, &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

// The span does not own the bytes, so the string must outlive it. A temporary passed within a
// call's argument lasts until that full expression ends, which is long enough for a load that
// decodes at once.
std::span<const uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

TEST(Texture2D, LoadsImageBytesWithTheBottomRowFirstAndRefusesOthers) {
    // A 2 x 2 image, red at the top-left.
    const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // The encoder takes rows from the top, so the single red pixel is the top-left one. In the
    // texture it must turn up at (0, 1), because row 0 is the bottom row there; an unflipped load
    // would put it at (0, 0).
    std::string png = pngOf(2, 2, {red, blue, blue, blue});
    auto t = Texture2D::loadFromMemory({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->pixel(0, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t->pixel(0, 0), (Color32{0, 0, 255, 255}));

    // The capture must exist before the loads that fail, as their messages are read from it. The
    // memory load is known by the name passed with it, the file load by its path.
    engine::LogCapture capture;
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(Texture2D::loadFromMemory(junk, "junk.png"));
    EXPECT_FALSE(Texture2D::loadFromFile("/nonexistent/picture.png"));
    EXPECT_TRUE(capture.containsSubstring("junk.png"));
    EXPECT_TRUE(capture.containsSubstring("/nonexistent/picture.png"));
}

TEST(Texture2D, OnlyPngAndJpegWithinTheDecodeLimitsAreDecoded) {
    auto jpeg = Texture2D::loadFromMemory(bytesOf(encoded("jpg", 4, 2, {0, 0, 255, 255})), "ok.jpg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width(), 4);
    EXPECT_EQ(jpeg->height(), 2);
    // JPEG is lossy, so the blue is only required to be close to 255, not equal to it.
    EXPECT_GT(jpeg->pixel(3, 1).b, 240);

    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    };
    // The damaged files rely on PNG's layout: 8 bytes of signature, then the header chunk with 4
    // bytes of length and 4 of type, which puts the width at bytes 16 to 19. That chunk ends at 8
    // + 4 + 4 + 13 + 4 = 33, where another can be inserted. Strings holding NUL bytes are given an
    // explicit length, or they would end at the first one.
    const Case cases[] = {
        // Other formats the decoder knows, whatever the name says.
        {"tga.png", encoded("tga", 2, 2, {255, 0, 0, 255}), "not a PNG or JPEG image"},
        {"gif.png", std::string("GIF89a\x02\0\x02\0\0\0\0;", 13), "not a PNG or JPEG image"},
        {"wide.png", encoded("png", 8193, 1, {0, 0, 0, 255}),
         "the PNG image is 8193 x 1, beyond the limit of 8192 x 8192"},
        {"tall.png", encoded("png", 1, 8193, {0, 0, 0, 255}), "1 x 8193, beyond the limit"},
        {"no-width.png", encoded("png", 2, 2, {0, 0, 0, 255}).replace(16, 4, std::string(4, '\0')),
         "broken PNG header"},
        {"cut.png", encoded("png", 2, 2, {0, 0, 0, 255}).substr(0, 12), "a PNG chunk runs past the end of the data"},
        // A chunk declaring 1.2 GB in a file of a hundred bytes.
        {"long-chunk.png", encoded("png", 2, 2, {0, 0, 0, 255}).insert(33, std::string("\x48\x44\0\0IDAT", 8)),
         "a PNG chunk runs past the end of the data"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message from an earlier one cannot satisfy the
        // checks.
        engine::LogCapture capture;
        EXPECT_FALSE(Texture2D::loadFromMemory(bytesOf(c.bytes), c.label)) << c.label;
        EXPECT_TRUE(capture.containsSubstring(std::string("cannot load ") + c.label + ": ")) << c.label;
        EXPECT_TRUE(capture.containsSubstring(c.reason)) << c.label;
    }

    // The limit is a setting.
    const auto defaults = Texture2D::decodeLimits();
    // The limit is inclusive: with 4 x 1 allowed, a 4 x 2 image is refused and a 4 x 1 image
    // loads.
    Texture2D::setDecodeLimits({4, 1});
    engine::LogCapture capture;
    EXPECT_FALSE(Texture2D::loadFromMemory(bytesOf(encoded("jpg", 4, 2, {0, 0, 255, 255})), "ok.jpg"));
    EXPECT_TRUE(capture.containsSubstring("the JPEG image is 4 x 2, beyond the limit of 4 x 1"));
    EXPECT_TRUE(Texture2D::loadFromMemory(bytesOf(encoded("png", 4, 1, {0, 0, 255, 255})), "row.png"));
    // The limits are static, so the saved ones are put back for the tests that decode images
    // afterwards. The checks above are non-fatal, so a failing one does not skip this.
    Texture2D::setDecodeLimits(defaults);
}

TEST(Texture2D, ImagesInABundleLoadAsTextures) {
    const std::string png = encoded("png", 3, 1, {0, 255, 0, 255});
    testsupport::TempDir dir;
    const std::string path = (dir / "images.bundle").string();
    testsupport::writeZip(path, {{"ui/logo.png", png}, {"ui/broken.jpg", "nope"}});

    engine::registerRenderAssetLoaders();
    auto request = engine::AssetBundle::loadFromFileAsync(path);
    // Polls for at least 2 seconds (400 times 5 ms) before giving up, so a load that never
    // finishes ends in a failed test and not in a hang.
    for (int i = 0; i < 400 && !request->isDone(); ++i) SDL_Delay(5);
    auto bundle = request->bundle();
    ASSERT_TRUE(bundle);
    // The asset is asked for by its bare file name, without the directory and extension it has in
    // the zip, and carries that name afterwards. Log messages name the full entry instead.
    auto logo = bundle->loadAsset<Texture2D>("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->name(), "logo");
    EXPECT_EQ(logo->width(), 3);
    EXPECT_EQ(logo->pixel(2, 0), (Color32{0, 255, 0, 255}));
    engine::LogCapture capture;
    EXPECT_FALSE(bundle->loadAsset("broken"));
    EXPECT_TRUE(capture.containsSubstring("cannot load \"ui/broken.jpg\""));
    bundle->unload();
}

TEST(Texture2D, AlphaBitmapsAreWhiteCoverageAndBlocksMustFit) {
    const uint8_t alpha[] = {10, 20, 30, 40, 50, 60};  // 3 x 2
    auto t = Texture2D::fromAlphaBitmap(3, 2, alpha);
    EXPECT_EQ(t->format(), Texture2D::Format::Alpha8);
    // The bitmap's first row becomes row 0: byte 0 is pixel (0, 0), and pixel (2, 1) is byte 1 * 3
    // + 2 = 5, the value 60.
    EXPECT_EQ(t->pixel(0, 0), (Color32{255, 255, 255, 10}));
    EXPECT_EQ(t->pixel(2, 1), (Color32{255, 255, 255, 60}));
    uint64_t v = t->version();
    t->updateFromAlphaBitmap(3, 2, alpha);
    // The version rises although the same bytes were given again; an update counts as a change
    // without comparing contents.
    EXPECT_GT(t->version(), v);

    Texture2D mask(10, 10, Texture2D::Format::Alpha8);
    engine::LogCapture capture;
    EXPECT_TRUE(mask.setPixels(2, 3, 4, 5, {0, 0, 0, 0}));
    // The block covers x 2..5 and y 3..7, so this is its far corner. Of the colour written only
    // the alpha is kept, and black reads back as white.
    EXPECT_EQ(mask.pixel(5, 7), (Color32{255, 255, 255, 0}));
    mask.fill({0, 0, 0, 255});  // an opaque mask: white coverage, as alpha-only textures read
    EXPECT_EQ(mask.pixel(9, 9), (Color32{255, 255, 255, 255}));
    // A block that does not fit is refused whole, not cut: 8 + 4 = 12 passes the edge at 10. A
    // negative size is refused too, and both messages give the block's measures.
    EXPECT_FALSE(mask.setPixels(8, 8, 4, 4, {0, 0, 0, 0}));
    EXPECT_FALSE(mask.setPixels(1, 1, -2, 3, {0, 0, 0, 0}));
    EXPECT_TRUE(capture.containsSubstring("block 4x4 at (8, 8) is outside the 10x10 texture"));
    EXPECT_TRUE(capture.containsSubstring("block -2x3"));
}

TEST(Sprite, ClipsToItsTextureAndGivesItsTextureCoordinates) {
    auto t = std::make_shared<Texture2D>(200, 100);
    auto s = engine::Sprite::create(t, {150, 50, 100, 100}, {0, 0});
    // The rectangle asks for 100 x 100 from (150, 50) but the texture ends at (200, 100), leaving
    // 50 x 50. Its coordinates are then 150 / 200 = 0.75 and 50 / 100 = 0.5, up to 1 and 1.
    EXPECT_EQ(s->rect(), (engine::Rect{150, 50, 50, 50}));
    EXPECT_EQ(s->outerUv(), (engine::Vector4{0.75f, 0.5f, 1, 1}));
    // A sprite without a texture is still created, with an empty rectangle.
    EXPECT_EQ(engine::Sprite::create(nullptr)->rect(), engine::Rect{});
}

TEST(Material, KeepsNamedPropertiesAndCopiesThem) {
    engine::Material m("UI/Hollow");
    auto mask = std::make_shared<Texture2D>(4, 4);
    m.setFloat("_AlphaValue", 0.25f);
    m.setColor("_DebuffColor", {1, 0, 0, 1});
    m.setTexture("_HollowTex", mask);
    EXPECT_FLOAT_EQ(m.getFloat("_AlphaValue"), 0.25f);
    EXPECT_EQ(m.getTexture("_HollowTex"), mask);
    EXPECT_TRUE(m.hasProperty("_DebuffColor"));
    EXPECT_FALSE(m.hasProperty("_Rimpower"));
    // Reading a property that was not set gives 0 and no error, so hasProperty is the way to tell
    // a missing value from a stored 0.
    EXPECT_FLOAT_EQ(m.getFloat("_Rimpower"), 0);
    EXPECT_EQ(m.color(), engine::Color::white());
    auto copy = m.clone();
    // Changing the copy must leave the original's 0.25 alone. Textures are shared by pointer: the
    // copy refers to the same mask and not to a duplicate of it.
    copy->setFloat("_AlphaValue", 1);
    EXPECT_FLOAT_EQ(m.getFloat("_AlphaValue"), 0.25f);
    EXPECT_EQ(copy->shaderName(), "UI/Hollow");
    EXPECT_EQ(copy->getTexture("_HollowTex"), mask);
}

TEST(OffscreenDrawer, FillsPixelCentresOnceClipsAndSkipsBrokenLists) {
    auto d = offscreen(8, 8);
    ASSERT_TRUE(d);
    d->background = {0, 0, 0, 255};
    DrawList list;
    // Half-transparent white over (2,2)-(6,6): the shared diagonal must not be blended twice.
    addQuad(list, 2, 2, 6, 6, {255, 255, 255, 128});
    d->draw(list);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            // Inside, white at alpha 128 over black gives 128 once; a pixel on the diagonal
            // blended twice would come to about 192. The result stays opaque because the
            // background is.
            EXPECT_TRUE(rgbaNear(d->pixel(x, y), inside ? Color32{128, 128, 128, 255} : Color32{0, 0, 0, 255}))
                << x << "," << y;
        }

    // Texture colour times vertex colour; a clip rectangle cuts it where pixel centres leave it.
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->fill({0, 255, 255, 255});
    list.clear();
    addQuad(list, 0, 0, 8, 8, {255, 128, 255, 255}, texture);
    list.commands.back().clipped = true;
    // A pixel is kept when its centre lies within the clip: 1.5 and 2.5 are between 0.6 and 3.4,
    // while 0.5 and 3.5 are not. The kept ones show green 255 * 128 / 255 = 128.
    list.commands.back().clip = {0.6f, 0, 2.8f, 8};  // x from 0.6 to 3.4
    d->draw(list);
    EXPECT_TRUE(rgbaNear(d->pixel(0, 1), {0, 0, 0, 255}));
    EXPECT_TRUE(rgbaNear(d->pixel(1, 1), {0, 128, 255, 255}));
    EXPECT_TRUE(rgbaNear(d->pixel(2, 1), {0, 128, 255, 255}));
    EXPECT_TRUE(rgbaNear(d->pixel(3, 1), {0, 0, 0, 255}));

    // A clip of a broken layout keeps nothing, or everything, and is no fault.
    list.commands.back().clip = {std::nanf(""), 0, 8, 8};
    d->draw(list);
    // Reaches from -1e30 to 2e30, far beyond what an integer pixel coordinate can hold, and must
    // still count as covering the whole target.
    list.commands.back().clip = {-1e30f, -1e30f, 3e30f, 3e30f};
    d->draw(list);
    EXPECT_TRUE(rgbaNear(d->pixel(5, 5), {0, 128, 255, 255}));

    // A texture changed after its upload is drawn as it is now.
    texture->fill({255, 0, 0, 255});
    list.commands.back().clipped = false;
    d->draw(list);
    EXPECT_TRUE(rgbaNear(d->pixel(5, 5), {255, 0, 0, 255}));

    // Broken lists (indices past the vertices or the index list, degenerate triangles) draw
    // nothing of theirs and leave the good commands drawn.
    list.clear();
    list.vertices.push_back({});
    // With the quad added below there are five vertices, 0 to 4, so the triangle 0, 5, 9 names two
    // that do not exist, and 0, 0, 0 has no area. The second command starts at index 40 of a list
    // of 12.
    list.indices = {0, 5, 9, 0, 0, 0};
    list.commands.push_back({Texture2D::white(), 0, 12, false, {}, nullptr});
    list.commands.push_back({Texture2D::white(), 40, 3, false, {}, nullptr});
    addQuad(list, 6, 6, 8, 8, {0, 255, 0, 255});
    d->draw(list);
    // The draw before this one covered the whole target in red, so black also shows that a draw
    // starts again from the background.
    EXPECT_TRUE(rgbaNear(d->pixel(0, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(rgbaNear(d->pixel(7, 7), {0, 255, 0, 255}));
}

TEST(OffscreenDrawer, DrawsTexturesBottomRowFirstAndBlendsOverlappingImages) {
    auto d = offscreen(16, 16);
    ASSERT_TRUE(d);
    d->background = {0, 0, 0, 255};
    // A 2 x 2 texture over the whole target: each texel fills a quarter, row 0 at the bottom;
    // pixels near the corners sample one texel only, whatever the filtering.
    auto texture = std::make_shared<Texture2D>(2, 2);
    texture->setPixel(0, 0, {255, 0, 0, 255});
    texture->setPixel(1, 0, {0, 255, 0, 255});
    texture->setPixel(0, 1, {0, 0, 255, 255});
    texture->setPixel(1, 1, {255, 255, 255, 255});
    DrawList list;
    addQuad(list, 0, 0, 16, 16, {255, 255, 255, 255}, texture);
    d->draw(list);
    EXPECT_TRUE(rgbaNear(d->pixel(1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(rgbaNear(d->pixel(14, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(rgbaNear(d->pixel(1, 14), {0, 0, 255, 255}));
    EXPECT_TRUE(rgbaNear(d->pixel(14, 14), {255, 255, 255, 255}));
    // Bilinear between the four: pixel 8's centre is 0.5625 of the way from texel 0's to texel 1's.
    EXPECT_TRUE(rgbaNear(d->pixel(8, 8), {130, 143, 143, 255}, 2));

    // An opaque red image under a half-transparent blue one (a texture's alpha times the
    // vertex alpha): blue over red where they overlap, blue over the background elsewhere.
    auto halfBlue = std::make_shared<Texture2D>(1, 1);
    halfBlue->fill({0, 0, 255, 255});
    list.clear();
    addQuad(list, 0, 0, 8, 16, {255, 0, 0, 255});
    // The texture itself is opaque; the half transparency comes from the vertex alpha alone.
    addQuad(list, 4, 0, 16, 16, {255, 255, 255, 128}, halfBlue);
    d->background = {0, 0, 0, 0};
    d->draw(list);
    EXPECT_TRUE(rgbaNear(d->pixel(2, 8), {255, 0, 0, 255}));
    // Red keeps 255 * 127 / 255 = 127 under blue's 128, and the alpha adds up to 255 again.
    EXPECT_TRUE(rgbaNear(d->pixel(6, 8), {127, 0, 128, 255}));
    // Over a fully transparent background the colour stays multiplied by its alpha: blue is 128 at
    // alpha 128, not 255.
    EXPECT_TRUE(rgbaNear(d->pixel(12, 8), {0, 0, 128, 128}));

    // The image as a PNG file: rows top first.
    testsupport::TempDir dir;
    const std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(d->writePng(path));
    auto back = Texture2D::loadFromFile(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(rgbaNear(back->pixel(2, 8), {255, 0, 0, 255}));
    // The half-covered pixel returns with the values it was drawn with, so neither writing nor
    // loading the file divides or multiplies the colour by its alpha.
    EXPECT_TRUE(rgbaNear(back->pixel(12, 8), {0, 0, 128, 128}));
}

TEST(OffscreenDrawer, UnknownShadersDrawWithTheErrorShaderAndAreLoggedOnce) {
    auto d = offscreen(4, 4);
    ASSERT_TRUE(d);
    engine::LogCapture capture;
    auto& shaders = d->renderer().shaders();
    for (const char* name : {"UI/Default", "Unlit/Color", "Unlit/Texture"}) {
        const engine::ShaderProgram& p = shaders.find(name);
        EXPECT_EQ(p.name, name);
        EXPECT_NE(p.id, 0u) << name;
    }
    const engine::ShaderProgram& unknown = shaders.find("Custom/Nowhere");
    // An unknown name still gives a usable program, and the program carries the error shader's
    // name, not the one asked for.
    EXPECT_EQ(unknown.name, engine::ShaderLibrary::kErrorShaderName);
    EXPECT_NE(unknown.id, 0u);
    shaders.find("Custom/Nowhere");
    // Counted line by line, because a search for the text cannot tell one message from two. The
    // second lookup of the same name must add none.
    size_t lines = 0;
    for (const auto& line : capture.lines())
        if (line.text.find("unknown shader \"Custom/Nowhere\"") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_FALSE(capture.containsSubstring("does not compile"));
}

// SDL's off-screen video driver gives a real window with a GL context and no display.
class GlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is opened, since SDL reads the variable when its video part
        // starts; the 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        auto failure = engine::GlWindow::Failure::NoVideo;
        window = engine::GlWindow::open("test", 16, 16, error, failure);
        // Skipping in SetUp keeps the test body from running, so the tests use the window without
        // checking it.
        if (!window) GTEST_SKIP() << "no window: " << error;
    }
    std::unique_ptr<engine::GlWindow> window;
};

TEST_F(GlWindowTest, CapturesTheSameQuadAsTheOffscreenDrawer) {
    DrawList list;
    addQuad(list, 4, 2, 12, 6, {255, 0, 0, 255});
    window->draw(list);
    window->present();
    std::vector<uint8_t> rgba;
    // The capture is given the list again and does not depend on what was last presented. The size
    // check that follows must be fatal, as the pixel lookup indexes the bytes without a bounds
    // check.
    ASSERT_TRUE(window->capture(list, rgba));
    ASSERT_EQ(rgba.size(), 16u * 16u * 4u);
    auto at = [&](int x, int y) {  // y from the bottom
        // The captured rows run from the top, so y is turned over: (8, 4) is row 11, and its first
        // byte is (11 * 16 + 8) * 4 = 736. Read unflipped, the point would fall above the quad and
        // be black.
        const uint8_t* p = &rgba[(static_cast<size_t>(15 - y) * 16 + static_cast<size_t>(x)) * 4];
        return Color32{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(rgbaNear(at(8, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(rgbaNear(at(8, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(rgbaNear(at(1, 4), {0, 0, 0, 255}));
}

TEST_F(GlWindowTest, ControlsTheScreenSaver) {
    // Both directions are tried, so a call that does nothing fails one of the checks whatever
    // SDL's initial setting is.
    window->setScreenSaverAllowed(false);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
    window->setScreenSaverAllowed(true);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
}

TEST(ShaderSource, ReadsTheDeclaredNameAndStagesAndRefusesOthers) {
    std::string error;
    // Comments, blank lines and a CRLF ending may come before the name. A stage's text starts on
    // the line after its marker and keeps its line breaks.
    auto both = engine::ShaderSource::parse(
        "// a glow\r\n\n#shader \"Custom/Glow\"\n#vertex\nvoid main() {}\n#fragment\nout vec4 c;\n", error);
    ASSERT_TRUE(both) << error;
    EXPECT_EQ(both->name, "Custom/Glow");
    EXPECT_EQ(both->vertex, "void main() {}\n");
    EXPECT_EQ(both->fragment, "out vec4 c;\n");
    auto fragmentOnly = engine::ShaderSource::parse("  #shader   \"A B\"  \n#fragment\nx", error);
    ASSERT_TRUE(fragmentOnly) << error;
    EXPECT_EQ(fragmentOnly->name, "A B");
    // An empty vertex text means the file gave no such stage. A #vertex line with nothing under it
    // is a different matter and is refused below.
    EXPECT_TRUE(fragmentOnly->vertex.empty());

    struct Case {
        std::string text;
        const char* reason;
    };
    // Each text breaks one rule, and the reason is a part of the expected message. The sizes sit
    // just past their limits: a name of 129 characters, and a body of the full byte limit that the
    // two lines before it push over. The NUL case gives its length, 12 + 10 + 1 = 23, to keep the
    // last byte in the string.
    const Case cases[] = {
        {"", "no #shader line"},
        {"#fragment\nx\n", "line 1: #fragment before the #shader line"},
        {"#shader \"A\"\n", "no #fragment stage"},
        {"#shader \"A\"\n#fragment\n \n", "no #fragment stage"},
        {"#shader \"A\"\n#vertex\n#fragment\nx\n", "an empty #vertex stage"},
        {"#shader \"A\"\n#fragment\nx\n#fragment\ny\n", "line 4: a second #fragment stage"},
        {"#shader \"A\"\n#fragment\nx\n#vertex\ny\n", "line 4: #vertex after #fragment"},
        {"#shader \"A\"\nvoid main() {}\n#fragment\nx\n", "line 2: \"void main() {}\" outside a #vertex"},
        {"#shader \"A\"\n#shader \"B\"\n#fragment\nx\n", "line 2: \"#shader \"B\"\" outside"},
        {"#shader A\n#fragment\nx\n", "line 1: the #shader line must give one name in double quotes"},
        {"#shader \"A\n#fragment\nx\n", "in double quotes"},
        {"#shader \"A\"B\"\n#fragment\nx\n", "in double quotes"},
        {"#shader \"\"\n#fragment\nx\n", "a shader name has 1 to 128 characters"},
        {"#shader \"" + std::string(129, 'n') + "\"\n#fragment\nx\n", "a shader name has 1 to 128"},
        {"#shader \"A\tB\"\n#fragment\nx\n", "a control character in the shader name"},
        {std::string("#shader \"A\"\n#fragment\n\0", 23), "a NUL byte"},
        {"#shader \"A\"\n#fragment\n" + std::string(engine::ShaderSource::kMaxBytes, 'x'),
         "more than the 262144 a shader may have"},
    };
    for (const Case& c : cases) {
        // Emptied so that the previous case's message cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(engine::ShaderSource::parse(c.text, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "wanted \"" << c.reason << "\", got \"" << error << "\"";
    }
}

TEST(OffscreenDrawer, ContentShadersReplaceBuiltInsAndFailedOnesFallBackWithTheCompilersMessage) {
    auto d = offscreen(4, 4);
    ASSERT_TRUE(d);
    auto& shaders = d->renderer().shaders();
    // Looked up first so that the built-in is compiled before its replacement arrives. A uniform's
    // location is 0 or more when the program uses it and -1 when it does not.
    EXPECT_GE(shaders.find("Unlit/Texture").mainTex, 0);
    // Only a fragment stage, reading no texture: it replaces the built-in one of its name, also
    // in a context that compiled the built-in already.
    std::string error;
    auto replacement = engine::ShaderSource::parse(
        "#shader \"Unlit/Texture\"\n#fragment\n#version 330 core\nuniform vec4 _Color;\nout vec4 c;\n"
        "void main() { c = _Color; }\n",
        error);
    ASSERT_TRUE(replacement) << error;
    engine::ShaderLibrary::addContentShader(std::move(*replacement));
    const engine::ShaderProgram& replaced = shaders.find("Unlit/Texture");
    EXPECT_NE(replaced.id, 0u);
    // The new fragment stage reads _Color and no texture, so these two locations show which of the
    // programs was returned.
    EXPECT_EQ(replaced.mainTex, -1);
    EXPECT_GE(replaced.color, 0);

    engine::LogCapture capture;
    auto broken = engine::ShaderSource::parse(
        "#shader \"Custom/Broken\"\n#fragment\n#version 330 core\nvoid main() { nonsense; }\n", error);
    // Parsing checks the layout of the file, not the GLSL in it, so this text is accepted; the
    // error appears when the shader is looked up and compiled.
    ASSERT_TRUE(broken) << error;
    engine::ShaderLibrary::addContentShader(std::move(*broken));
    const engine::ShaderProgram& fallback = shaders.find("Custom/Broken");
    EXPECT_EQ(fallback.name, engine::ShaderLibrary::kErrorShaderName);
    EXPECT_NE(fallback.id, 0u);
    EXPECT_TRUE(capture.containsSubstring("shader \"Custom/Broken\" does not compile: "));
    EXPECT_TRUE(capture.containsSubstring("nonsense"));
}

TEST(Shader, ShaderFilesInABundleAddTheirShadersAndBrokenOnesLoadAsNothing) {
    testsupport::TempDir dir;
    const std::string path = (dir / "shaders.bundle").string();
    const std::string glow = "#shader \"Custom/BundleGlow\"\n#fragment\n#version 330 core\nout vec4 c;\n"
                             "void main() { c = vec4(1.0); }\n";
    testsupport::writeZip(path, {{"shaders/glow.glsl", glow}, {"shaders/broken.glsl", "#fragment\n"}});

    engine::registerRenderAssetLoaders();
    auto request = engine::AssetBundle::loadFromFileAsync(path);
    for (int i = 0; i < 400 && !request->isDone(); ++i) SDL_Delay(5);
    auto bundle = request->bundle();
    ASSERT_TRUE(bundle);
    auto shader = bundle->loadAsset<engine::Shader>("glow");
    ASSERT_TRUE(shader);
    // The file name finds the asset, but the shader goes by the name declared in its text.
    EXPECT_EQ(shader->name(), "Custom/BundleGlow");
    engine::LogCapture capture;
    EXPECT_FALSE(bundle->loadAsset("broken"));
    EXPECT_TRUE(capture.containsSubstring("cannot load \"shaders/broken.glsl\""));
    EXPECT_TRUE(capture.containsSubstring("#fragment before the #shader line"));
    bundle->unload();

    auto d = offscreen(4, 4);
    ASSERT_TRUE(d);
    // The bundle is already unloaded and this drawer was created afterwards, so an added shader
    // depends on neither the bundle staying open nor a context existing when it was loaded.
    const engine::ShaderProgram& p = d->renderer().shaders().find("Custom/BundleGlow");
    EXPECT_EQ(p.name, "Custom/BundleGlow");
    EXPECT_NE(p.id, 0u);
}
