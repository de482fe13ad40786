#include "engine/base/Log.h"
#include "engine/render/ImageDrawer.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAssets.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/WindowDrawer.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <stb_image_write.h>
#include <zip.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <cstdlib>

using engine::Color32;
using engine::DrawList;
using engine::ImageDrawer;
using engine::Texture2D;
using engine::UIVertex;

namespace {

// Two triangles covering the rectangle (x0, y0)-(x1, y1) with texture coordinates 0..1.
void addQuad(DrawList& list, float x0, float y0, float x1, float y1, Color32 c,
             std::shared_ptr<Texture2D> texture = Texture2D::white()) {
    uint32_t base = static_cast<uint32_t>(list.vertices.size());
    list.vertices.push_back({{x0, y0, 0}, c, {0, 0}});
    list.vertices.push_back({{x0, y1, 0}, c, {0, 1}});
    list.vertices.push_back({{x1, y1, 0}, c, {1, 1}});
    list.vertices.push_back({{x1, y0, 0}, c, {1, 0}});
    uint32_t first = static_cast<uint32_t>(list.indices.size());
    for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) list.indices.push_back(base + i);
    list.commands.push_back({std::move(texture), first, 6, false, {}});
}

std::string pngOf(const ImageDrawer& d) {
    testsupport::TempDir dir;
    std::string path = (dir / "frame.png").string();
    EXPECT_TRUE(d.writePng(path));
    return testsupport::readFile(path);
}

// A w x h image of `color` written by the encoder for `format` ("png", "jpg" or "tga").
std::string encoded(const char* format, int w, int h, Color32 color) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], &color, 4);
    std::string out;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    const std::string f = format;
    if (f == "png") stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    else if (f == "jpg") stbi_write_jpg_to_func(append, &out, w, h, 4, rgba.data(), 95);
    else stbi_write_tga_to_func(append, &out, w, h, 4, rgba.data());
    return out;
}

std::span<const uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

TEST(Texture2D, LoadsImageBytesWithTheBottomRowFirstAndRefusesOthers) {
    // A 2 x 2 image drawn red at the top-left, through our own PNG writer.
    ImageDrawer d(2, 2);
    DrawList list;
    addQuad(list, 0, 1, 1, 2, {255, 0, 0, 255});
    d.background = {0, 0, 255, 255};
    d.draw(list);
    std::string png = pngOf(d);
    auto t = Texture2D::loadFromMemory({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->pixel(0, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t->pixel(0, 0), (Color32{0, 0, 255, 255}));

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
    EXPECT_GT(jpeg->pixel(3, 1).b, 240);

    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    };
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
        engine::LogCapture capture;
        EXPECT_FALSE(Texture2D::loadFromMemory(bytesOf(c.bytes), c.label)) << c.label;
        EXPECT_TRUE(capture.containsSubstring(std::string("cannot load ") + c.label + ": ")) << c.label;
        EXPECT_TRUE(capture.containsSubstring(c.reason)) << c.label;
    }

    // The limit is a setting.
    const auto defaults = Texture2D::decodeLimits();
    Texture2D::setDecodeLimits({4, 1});
    engine::LogCapture capture;
    EXPECT_FALSE(Texture2D::loadFromMemory(bytesOf(encoded("jpg", 4, 2, {0, 0, 255, 255})), "ok.jpg"));
    EXPECT_TRUE(capture.containsSubstring("the JPEG image is 4 x 2, beyond the limit of 4 x 1"));
    EXPECT_TRUE(Texture2D::loadFromMemory(bytesOf(encoded("png", 4, 1, {0, 0, 255, 255})), "row.png"));
    Texture2D::setDecodeLimits(defaults);
}

TEST(Texture2D, ImagesInABundleLoadAsTextures) {
    ImageDrawer d(3, 1);
    d.background = {0, 255, 0, 255};
    d.draw(DrawList{});
    const std::string png = pngOf(d);
    testsupport::TempDir dir;
    const std::string path = (dir / "images.bundle").string();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_file_add(archive, "ui/logo.png", zip_source_buffer(archive, png.data(), png.size(), 0), 0);
    zip_file_add(archive, "ui/broken.jpg", zip_source_buffer(archive, "nope", 4, 0), 0);
    ASSERT_EQ(zip_close(archive), 0);

    engine::registerTextureAssetLoaders();
    auto request = engine::AssetBundle::loadFromFileAsync(path);
    for (int i = 0; i < 400 && !request->isDone(); ++i) SDL_Delay(5);
    auto bundle = request->bundle();
    ASSERT_TRUE(bundle);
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
    EXPECT_EQ(t->pixel(0, 0), (Color32{255, 255, 255, 10}));
    EXPECT_EQ(t->pixel(2, 1), (Color32{255, 255, 255, 60}));
    uint64_t v = t->version();
    t->updateFromAlphaBitmap(3, 2, alpha);
    EXPECT_GT(t->version(), v);

    Texture2D mask(10, 10, Texture2D::Format::Alpha8);
    engine::LogCapture capture;
    EXPECT_TRUE(mask.setPixels(2, 3, 4, 5, {0, 0, 0, 0}));
    EXPECT_EQ(mask.pixel(5, 7), (Color32{255, 255, 255, 0}));
    mask.fill({0, 0, 0, 255});  // an opaque mask: white coverage, as alpha-only textures read
    EXPECT_EQ(mask.pixel(9, 9), (Color32{255, 255, 255, 255}));
    EXPECT_FALSE(mask.setPixels(8, 8, 4, 4, {0, 0, 0, 0}));
    EXPECT_FALSE(mask.setPixels(1, 1, -2, 3, {0, 0, 0, 0}));
    EXPECT_TRUE(capture.containsSubstring("block 4x4 at (8, 8) is outside the 10x10 texture"));
    EXPECT_TRUE(capture.containsSubstring("block -2x3"));
}

TEST(Sprite, ClipsToItsTextureAndGivesItsTextureCoordinates) {
    auto t = std::make_shared<Texture2D>(200, 100);
    auto s = engine::Sprite::create(t, {150, 50, 100, 100}, {0, 0});
    EXPECT_EQ(s->rect(), (engine::Rect{150, 50, 50, 50}));
    EXPECT_EQ(s->outerUv(), (engine::Vector4{0.75f, 0.5f, 1, 1}));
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
    EXPECT_FLOAT_EQ(m.getFloat("_Rimpower"), 0);
    EXPECT_EQ(m.color(), engine::Color::white());
    auto copy = m.clone();
    copy->setFloat("_AlphaValue", 1);
    EXPECT_FLOAT_EQ(m.getFloat("_AlphaValue"), 0.25f);
    EXPECT_EQ(copy->shaderName(), "UI/Hollow");
    EXPECT_EQ(copy->getTexture("_HollowTex"), mask);
}

TEST(ImageDrawer, FillsPixelCentresOnceAndBlendsByAlpha) {
    ImageDrawer d(8, 8);
    d.background = {0, 0, 0, 255};
    DrawList list;
    // Half-transparent white over (2,2)-(6,6): the shared diagonal must not be blended twice.
    addQuad(list, 2, 2, 6, 6, {255, 255, 255, 128});
    d.draw(list);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(d.pixel(x, y).r, inside ? 128 : 0) << x << "," << y;
        }

    // Texture colour times vertex colour; a clip rectangle cuts it.
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->fill({0, 255, 255, 255});
    list.clear();
    addQuad(list, 0, 0, 8, 8, {255, 128, 255, 255}, texture);
    list.commands.back().clipped = true;
    list.commands.back().clip = {0, 0, 4, 8};
    d.draw(list);
    EXPECT_EQ(d.pixel(1, 1), (Color32{0, 128, 255, 255}));
    EXPECT_EQ(d.pixel(5, 1), (Color32{0, 0, 0, 255}));

    // Broken lists (indices past the vertices, degenerate triangles) draw nothing and do not crash.
    list.clear();
    list.vertices.push_back({});
    list.indices = {0, 5, 9, 0, 0, 0};
    list.commands.push_back({Texture2D::white(), 0, 12, false, {}});
    d.draw(list);
    EXPECT_EQ(d.pixel(0, 0), (Color32{0, 0, 0, 255}));
}

TEST(WindowDrawer, DrawsTheSameQuadAsTheImageDrawerWithoutADisplay) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto window = engine::WindowDrawer::open("test", 16, 16);
    if (!window) GTEST_SKIP() << "no SDL video driver";
    DrawList list;
    addQuad(list, 4, 2, 12, 6, {255, 0, 0, 255});
    window->draw(list);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(window->readPixels(rgba));
    auto at = [&](int x, int y) {  // y from the bottom
        const uint8_t* p = &rgba[(static_cast<size_t>(15 - y) * 16 + static_cast<size_t>(x)) * 4];
        return Color32{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(8, 4).r, 255);
    EXPECT_EQ(at(8, 10).r, 0);
    EXPECT_EQ(at(1, 4).r, 0);
}

TEST(WindowDrawer, ControlsTheScreenSaver) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto window = engine::WindowDrawer::open("test", 16, 16);
    if (!window) GTEST_SKIP() << "no SDL video driver";
    window->setScreenSaverAllowed(false);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
    window->setScreenSaverAllowed(true);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
}
