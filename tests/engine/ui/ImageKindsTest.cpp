// The kinds of image: sliced borders keeping their size (and shrinking when they do not fit),
// tiles repeated at their size with the last ones cut, and fills by strips and sectors.
#include "engine/ui/UiFixture.h"

#include "engine/base/Log.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using engine::GameObject;
using engine::Image;
using engine::Rect;
using engine::Vector2;
using engine::Vector4;
using uitest::Screen;

namespace {

// A picture of 30 x 30 pixels at 100 a unit, with borders of 10 all round; on the default
// canvas (100 pixels a unit) one pixel is one unit.
std::shared_ptr<engine::Sprite> framed(Vector4 border = {10, 10, 10, 10}) {
    return engine::Sprite::create(std::make_shared<engine::Texture2D>(30, 30), Rect{0, 0, 30, 30}, {0.5f, 0.5f}, 100,
                                  border);
}

void expectNear(const std::set<float>& got, std::vector<float> want) {
    ASSERT_EQ(got.size(), want.size());
    size_t i = 0;
    for (float g : got) EXPECT_NEAR(g, want[i++], 1e-5);
}

struct Picture {
    Screen s;
    Image* image = nullptr;
    explicit Picture(Vector2 size, Image::Type type, std::shared_ptr<engine::Sprite> sprite = framed()) {
        image = s.add("Picture", {0, 0}, size)->addComponent<Image>();
        image->setSprite(std::move(sprite));
        image->setType(type);
        s.frame();
    }
    const engine::VertexHelper& mesh() const { return image->mesh(); }
    // The distinct x (or y) positions and u (or v) coordinates of the mesh.
    std::set<float> xs() const {
        return values([](const engine::UIVertex& v) { return v.position.x; });
    }
    std::set<float> ys() const {
        return values([](const engine::UIVertex& v) { return v.position.y; });
    }
    std::set<float> us() const {
        return values([](const engine::UIVertex& v) { return v.uv0.x; });
    }
    template <class F>
    std::set<float> values(F f) const {
        std::set<float> out;
        for (const auto& v : mesh().vertices()) out.insert(f(v));
        return out;
    }
    // Area covered by the triangles.
    float area() const {
        float total = 0;
        const auto& ix = mesh().indices();
        for (size_t i = 0; i + 2 < ix.size(); i += 3) {
            const auto a = mesh().vertex(static_cast<int>(ix[i])).position,
                       b = mesh().vertex(static_cast<int>(ix[i + 1])).position,
                       c = mesh().vertex(static_cast<int>(ix[i + 2])).position;
            total += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        return total;
    }
};

TEST(ImageKinds, SlicedBordersKeepTheirSizeAndTheMiddleStretches) {
    Picture p({100, 60}, Image::Type::Sliced);
    EXPECT_TRUE(p.image->hasBorder());
    EXPECT_EQ(p.mesh().currentVertCount(), 9 * 4);
    EXPECT_EQ(p.xs(), (std::set<float>{-50, -40, 40, 50}));
    EXPECT_EQ(p.ys(), (std::set<float>{-30, -20, 20, 30}));
    expectNear(p.us(), {0, 10.0f / 30, 20.0f / 30, 1});
    EXPECT_FLOAT_EQ(p.area(), 100 * 60);

    // Without its middle: the frame alone.
    p.image->setFillCenter(false);
    p.s.frame();
    EXPECT_EQ(p.mesh().currentVertCount(), 8 * 4);
    EXPECT_FLOAT_EQ(p.area(), 100 * 60 - 80 * 40);

    // Narrower than its borders, they shrink together and the middle is gone.
    Picture narrow({10, 60}, Image::Type::Sliced);
    EXPECT_EQ(narrow.xs(), (std::set<float>{-5, 0, 5}));
    EXPECT_FLOAT_EQ(narrow.area(), 10 * 60);

    // A sprite without borders, or none at all, is drawn whole.
    Picture plain({100, 60}, Image::Type::Sliced, framed({0, 0, 0, 0}));
    EXPECT_EQ(plain.mesh().currentVertCount(), 4);
    Picture none({100, 60}, Image::Type::Sliced, nullptr);
    EXPECT_EQ(none.mesh().currentVertCount(), 4);
}

TEST(ImageKinds, TilesRepeatAtTheirSizeAndTheLastOnesAreCut) {
    auto tile = framed({0, 0, 0, 0});  // 30 x 30 units
    Picture p({70, 30}, Image::Type::Tiled, tile);
    EXPECT_EQ(p.mesh().currentVertCount(), 3 * 4);
    EXPECT_EQ(p.xs(), (std::set<float>{-35, -5, 25, 35}));
    expectNear(p.us(), {0, 10.0f / 30, 1});
    EXPECT_FLOAT_EQ(p.area(), 70 * 30);

    // With borders: the corners once, the edges along their length, the middle both ways.
    Picture framedTiles({70, 50}, Image::Type::Tiled);
    EXPECT_FLOAT_EQ(framedTiles.area(), 70 * 50);
    EXPECT_EQ(framedTiles.xs(), (std::set<float>{-35, -25, -15, -5, 5, 15, 25, 35}));

    // Too many tiles for one mesh: they grow instead.
    Picture huge({100000, 100000}, Image::Type::Tiled, tile);
    EXPECT_LE(huge.mesh().currentVertCount(), Image::kMaxTiles * 4);
    EXPECT_NEAR(huge.area(), 1e10f, 1e10f * 1e-3f);
}

TEST(ImageKinds, StripsGrowFromTheirEdge) {
    Picture p({100, 40}, Image::Type::Filled, framed({0, 0, 0, 0}));
    p.image->setFillMethod(Image::FillMethod::Horizontal);
    p.image->setFillAmount(0.25f);
    p.s.frame();
    EXPECT_EQ(p.xs(), (std::set<float>{-50, -25}));
    EXPECT_EQ(p.us(), (std::set<float>{0, 0.25f}));
    p.image->setFillOrigin(1);
    p.s.frame();
    EXPECT_EQ(p.xs(), (std::set<float>{25, 50}));
    EXPECT_EQ(p.us(), (std::set<float>{0.75f, 1}));
    p.image->setFillMethod(Image::FillMethod::Vertical);
    p.image->setFillOrigin(0);
    p.s.frame();
    EXPECT_EQ(p.ys(), (std::set<float>{-20, -10}));

    // Nothing at 0, the whole picture at 1, and amounts beyond are held there.
    p.image->setFillAmount(-3);
    p.s.frame();
    EXPECT_EQ(p.mesh().currentVertCount(), 0);
    p.image->setFillAmount(7);
    p.s.frame();
    EXPECT_FLOAT_EQ(p.image->fillAmount(), 1);
    EXPECT_FLOAT_EQ(p.area(), 100 * 40);
}

TEST(ImageKinds, SectorsGrowAboutTheCentreACornerOrAnEdge) {
    Picture p({80, 80}, Image::Type::Filled, framed({0, 0, 0, 0}));
    Image& i = *p.image;
    // On a square, each eighth of a turn from an axis covers an eighth of it.
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.875f}) {
        i.setFillAmount(amount);
        p.s.frame();
        EXPECT_NEAR(p.area(), 6400 * amount, 0.01f) << amount;
    }
    // A quarter from the bottom: clockwise it covers the lower left, else the lower right.
    i.setFillAmount(0.25f);
    p.s.frame();
    EXPECT_LE(*p.xs().rbegin(), 1e-3f);
    EXPECT_LE(*p.ys().rbegin(), 1e-3f);
    i.setFillClockwise(false);
    p.s.frame();
    EXPECT_GE(*p.xs().begin(), -1e-3f);
    EXPECT_LE(*p.ys().rbegin(), 1e-3f);
    // Texture coordinates follow the positions.
    for (const auto& v : p.mesh().vertices()) {
        EXPECT_NEAR(v.uv0.x, (v.position.x + 40) / 80, 1e-5);
        EXPECT_NEAR(v.uv0.y, (v.position.y + 40) / 80, 1e-5);
    }

    // About the bottom-left corner, half a quarter turn is the half below the diagonal
    // (clockwise from the left edge: the half above it).
    i.setFillMethod(Image::FillMethod::Radial90);
    i.setFillOrigin(0);
    i.setFillClockwise(true);
    i.setFillAmount(0.5f);
    p.s.frame();
    EXPECT_NEAR(p.area(), 3200, 0.01f);
    for (const auto& v : p.mesh().vertices()) EXPECT_GE(v.position.y - v.position.x, -1e-3f);
    // About the middle of the bottom edge, half of half a turn is one side.
    i.setFillMethod(Image::FillMethod::Radial180);
    i.setFillClockwise(false);
    p.s.frame();
    EXPECT_NEAR(p.area(), 3200, 0.01f);
    EXPECT_GE(*p.xs().begin(), -1e-3f);
    // Every origin and direction of every sector fills as much of a square: a quarter of the
    // corner's quarter turn is half of it, an eighth of the centre's turn an eighth, and a
    // quarter of the edge's half turn a triangle of half the side.
    for (auto method : {Image::FillMethod::Radial90, Image::FillMethod::Radial180, Image::FillMethod::Radial360})
        for (int origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false}) {
                i.setFillMethod(method);
                i.setFillOrigin(origin);
                i.setFillClockwise(clockwise);
                i.setFillAmount(method == Image::FillMethod::Radial90 ? 0.5f : 0.25f);
                p.s.frame();
                const float want = method == Image::FillMethod::Radial90    ? 3200
                                   : method == Image::FillMethod::Radial180 ? 800
                                                                            : 1600;
                EXPECT_NEAR(p.area(), want, 0.01f) << static_cast<int>(method) << " " << origin << " " << clockwise;
            }
}

TEST(ImageKinds, KindsComeFromTemplatesAndUnknownOnesAreRefused) {
    Screen s;
    auto parsed = engine::ObjectTemplate::parse(R"({"name": "Bar",
      "transform": {"type": "RectTransform", "fields": {"sizeDelta": [100, 10]}},
      "components": [{"type": "Image", "fields": {"type": 3, "fillMethod": 0, "fillOrigin": 1, "fillAmount": 0.5,
                                                  "fillClockwise": false, "fillCenter": false}}]})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    GameObject* bar = parsed.value->instantiate(s.engine.scene(), s.canvasObject->transform());
    auto* image = bar->getComponent<Image>();
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_EQ(image->fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_EQ(image->fillOrigin(), 1);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
    EXPECT_FALSE(image->fillClockwise());
    EXPECT_FALSE(image->fillCenter());

    engine::LogCapture log;
    image->setType(static_cast<Image::Type>(9));
    image->setFillMethod(static_cast<Image::FillMethod>(-1));
    EXPECT_EQ(image->type(), Image::Type::Filled);
    EXPECT_EQ(image->fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_TRUE(log.containsSubstring("Image 'Bar': no image type 9"));
    EXPECT_TRUE(log.containsSubstring("Image 'Bar': no fill method -1"));
}

}  // namespace
