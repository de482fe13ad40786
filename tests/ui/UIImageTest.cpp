// The image with a polygon hit area and cut-out holes: the strict crossing count at the
// polygon's edges and corners, hits passing through to what lies below, the hole mask's pixels
// and where it goes, and the holes drawn by the demo content's hollow shader.
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderSource.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/UiFixture.h"
#include "ui/UIImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using quillmoor::UIImage;
using uitest::Screen;

namespace {

const std::vector<Vector2> kSquare{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};

// A 200 x 200 guide image at the screen's centre (400, 300), pivot at its centre, with the
// square as its hit area, over a button of the same size.
struct Guide {
    Screen s;
    GameObject* below = nullptr;
    GameObject* guide = nullptr;
    UIImage* image = nullptr;
    explicit Guide(bool withCollider = true) {
        below = s.add("Below", {0, 0}, {200, 200});
        below->addComponent<engine::Image>();
        guide = s.add("Guide", {0, 0}, {200, 200});
        if (withCollider) guide->addComponent<engine::PolygonCollider2D>()->setPoints(kSquare);
        image = guide->addComponent<UIImage>();
        s.frame();
    }
    // The topmost object a pointer at the local point of the guide hits.
    std::string hit(Vector2 local) {
        std::vector<engine::RaycastResult> results;
        s.ui.events().raycastAll(Vector2{400, 300} + local, results);
        return results.empty() ? "" : results.front().gameObject->name();
    }
};

TEST(UIImageHits, OnlyInsideThePolygonStrictCrossingsCounted) {
    Guide g;
    struct Case {
        Vector2 local;
        bool hits;
    };
    const Case cases[] = {
        {{10, 0}, true},
        {{80, 0}, false},
        {{-49, 49}, true},
        {{0, 60}, false},
        // The segment to the far point runs through the corner (-50, -50): no crossing.
        {{0, 0}, false},
        {{20, 20}, false},
        // Beside the diagonal it is inside as expected.
        {{20, 21}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.image->isRaycastLocationValid(Vector2{400, 300} + c.local), c.hits)
            << c.local.x << ", " << c.local.y;
        // Where the image refuses the hit, it passes to the button below.
        EXPECT_EQ(g.hit(c.local), c.hits ? "Guide" : "Below") << c.local.x << ", " << c.local.y;
    }
}

TEST(UIImageHits, AnImageWithoutAColliderIsHitLikeAnyImage) {
    Guide g(false);
    EXPECT_FALSE(g.image->polygonCollider);
    for (Vector2 p : {Vector2{0, 0}, Vector2{80, 0}, Vector2{-99, 99}}) EXPECT_EQ(g.hit(p), "Guide");
    EXPECT_EQ(g.hit({0, 120}), "");
}

TEST(UIImageHits, TheColliderIsTheOneFoundWhenTheImageWasCreated) {
    Guide g(false);
    g.guide->addComponent<engine::PolygonCollider2D>()->setPoints(kSquare);
    EXPECT_EQ(g.hit({80, 0}), "Guide");

    // The hit area follows the image's own transform: scaled by two, the square covers twice as much.
    Guide scaled;
    scaled.guide->transform()->setLocalScale({2, 2, 1});
    scaled.s.frame();
    EXPECT_EQ(scaled.hit({90, 0}), "Guide");
    EXPECT_FALSE(scaled.image->isRaycastLocationValid({400 + 110, 300}));
}

TEST(UIImageHits, SegmentsCrossOnlyProperly) {
    struct Case {
        Vector2 a, b, c, d;
        bool crosses;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {{0, 0}, {10, 10}, {5, 5}, {10, 0}, false},     // an end point on the other segment
        {{0, 0}, {10, 0}, {5, 0}, {20, 0}, false},      // collinear, overlapping
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},      // parallel
        {{0, 0}, {10, 10}, {10, 0}, {20, -10}, false},  // would cross if longer
    };
    for (const Case& c : cases) EXPECT_EQ(UIImage::intersectLine(c.a, c.b, c.c, c.d), c.crosses);
}

// The mask as rows of alpha: the count of transparent pixels and their bounds.
struct Holes {
    int count = 0, xMin = 1 << 30, yMin = 1 << 30, xMax = -1, yMax = -1;
};
Holes holesOf(const engine::Texture2D& t) {
    Holes h;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.pixel(x, y).a == 0) {
                ++h.count;
                h.xMin = std::min(h.xMin, x), h.yMin = std::min(h.yMin, y);
                h.xMax = std::max(h.xMax, x), h.yMax = std::max(h.yMax, y);
            }
    return h;
}

TEST(UIImageHoles, TheMaskIsOpaqueButForTheHolesClippedToTheImage) {
    Screen s;
    auto* image = s.add("Guide", {0, 0}, {200, 100})->addComponent<UIImage>();
    image->setHollws({Rect{0, 0, 50, 20}});
    const auto& mask = image->hollowTexture();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width(), 200);
    EXPECT_EQ(mask->height(), 100);
    EXPECT_EQ(mask->format(), engine::Texture2D::Format::Alpha8);
    EXPECT_FALSE(mask->mipmaps());
    Holes h = holesOf(*mask);
    EXPECT_EQ(h.count, 50 * 20);
    EXPECT_EQ(h.xMin, 75);
    EXPECT_EQ(h.xMax, 124);
    EXPECT_EQ(h.yMin, 40);
    EXPECT_EQ(h.yMax, 59);
    EXPECT_EQ(mask->pixel(0, 0).a, 255);

    struct Case {
        std::vector<Rect> hollows;
        int count, xMin, yMin, xMax, yMax;
    };
    const Case cases[] = {
        {{}, 0, 1 << 30, 1 << 30, -1, -1},
        // Reaching past the right and top edges: clipped there.
        {{Rect{100, 50, 40, 40}}, 20 * 20, 180, 80, 199, 99},
        // Entirely outside, and of negative size: nothing cut, nothing refused.
        {{Rect{400, 0, 20, 20}, Rect{0, 0, -20, 10}, Rect{0, -300, 10, 10}}, 0, 1 << 30, 1 << 30, -1, -1},
        // Covering the whole image and more.
        {{Rect{0, 0, 1000, 1000}}, 200 * 100, 0, 0, 199, 99},
        // Two holes, one of them half outside on the left and bottom.
        {{Rect{-100, -50, 20, 20}, Rect{0, 0, 2, 2}}, 10 * 10 + 2 * 2, 0, 0, 100, 50},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        image->setHollws(c.hollows);
        Holes got = holesOf(*image->hollowTexture());
        EXPECT_EQ(got.count, c.count);
        EXPECT_EQ(got.xMin, c.xMin);
        EXPECT_EQ(got.yMin, c.yMin);
        EXPECT_EQ(got.xMax, c.xMax);
        EXPECT_EQ(got.yMax, c.yMax);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(UIImageHoles, EachMaskGoesOnTheImagesOwnMaterialNeverOnAShared) {
    Screen s;
    auto shared = std::make_shared<engine::Material>("UI/Hollow");
    auto* a = s.add("A", {0, 0}, {20, 20})->addComponent<UIImage>();
    auto* b = s.add("B", {0, 0}, {20, 20})->addComponent<UIImage>();
    a->setMaterial(shared);
    b->setMaterial(shared);
    a->setHollws({});
    ASSERT_TRUE(a->material());
    EXPECT_NE(a->material(), shared);
    EXPECT_EQ(a->material()->shaderName(), "UI/Hollow");
    EXPECT_EQ(a->material()->getTexture(UIImage::kHollowTextureProperty), a->hollowTexture());
    EXPECT_FALSE(shared->getTexture(UIImage::kHollowTextureProperty));
    EXPECT_EQ(b->material(), shared);

    // A second mask replaces the first on the same material.
    const auto ownMaterial = a->material();
    const auto first = a->hollowTexture();
    a->setHollws({Rect{0, 0, 4, 4}});
    EXPECT_EQ(a->material(), ownMaterial);
    EXPECT_NE(a->hollowTexture(), first);
    EXPECT_EQ(ownMaterial->getTexture(UIImage::kHollowTextureProperty), a->hollowTexture());

    // An image without a material gets one of its own, not the canvas's default.
    auto* plain = s.add("Plain", {0, 0}, {20, 20})->addComponent<UIImage>();
    plain->setHollws({});
    ASSERT_TRUE(plain->material());
    EXPECT_EQ(plain->material()->getTexture(UIImage::kHollowTextureProperty), plain->hollowTexture());
}

TEST(UIImageHoles, AnImageOfNoSizeGetsNoMaskAndSaysSo) {
    Screen s;
    auto* image = s.add("Flat", {0, 0}, {0, 30})->addComponent<UIImage>();
    engine::LogCapture log;
    image->setHollws({Rect{0, 0, 5, 5}});
    EXPECT_FALSE(image->hollowTexture());
    EXPECT_TRUE(log.containsSubstring("UIImage.setHollws on 'Flat': no mask for an image of size 0 x 30"));
}

}  // namespace

namespace {

// The demo content's hollow shader, as the content ships it.
void loadHollowShader() {
    std::ifstream in(std::string(QM_SOURCE_DIR) + "/content/effects/UIHollow.glsl");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto source = engine::ShaderSource::parse(text.str(), error);
    ASSERT_TRUE(source) << error;
    ASSERT_EQ(source->name, "UI/Hollow");
    engine::ShaderLibrary::addContentShader(std::move(*source));
}

// Drawn by the GL renderer: the holes of a dark guide over a red button show the button.
TEST(UIImageHoles, TheHolesShowWhatLiesBelowInTheDrawnImage) {
    loadHollowShader();
    Screen s{{200, 100}};
    std::string error;
    auto image = engine::OffscreenDrawer::create(200, 100, error);
    ASSERT_TRUE(image) << error;
    engine::CanvasBatcher batcher{s.ui};
    batcher.attach(*image);
    s.add("Button", {0, 0}, {200, 100})->addComponent<engine::Image>()->setColor({1, 0, 0, 1});
    auto* guide = s.add("Guide", {0, 0}, {200, 100})->addComponent<UIImage>();
    guide->setColor({0, 0, 0.5f, 1});
    guide->setMaterial(std::make_shared<engine::Material>("UI/Hollow"));
    guide->setHollws({Rect{0, 0, 50, 20}, Rect{100, 50, 40, 40}});
    s.frame();
    auto at = [&](int x, int y) { return image->pixel(x, y); };  // bottom-left first, as the mask
    EXPECT_EQ(at(75, 40), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(124, 59), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(199, 99), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(180, 80), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(70, 40), (engine::Color32{0, 0, 128, 255}));
    EXPECT_EQ(at(100, 65), (engine::Color32{0, 0, 128, 255}));
    EXPECT_EQ(at(0, 0), (engine::Color32{0, 0, 128, 255}));

    // With a sprite that is the right half of its texture, the holes stay where they were cut.
    auto sheet = std::make_shared<engine::Texture2D>(64, 32);
    sheet->fill({255, 255, 255, 255});
    guide->setSprite(engine::Sprite::create(sheet, Rect{32, 0, 32, 32}));
    guide->setHollws({Rect{0, 0, 50, 20}});
    s.frame();
    EXPECT_EQ(at(75, 40), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(124, 59), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(70, 40), (engine::Color32{0, 0, 128, 255}));
    EXPECT_EQ(at(180, 80), (engine::Color32{0, 0, 128, 255}));

    // A new mask shows at once; without holes the guide covers everything.
    guide->setHollws({});
    s.frame();
    EXPECT_EQ(at(100, 50), (engine::Color32{0, 0, 128, 255}));
    EXPECT_EQ(at(180, 80), (engine::Color32{0, 0, 128, 255}));
}

}  // namespace

namespace {

// On a canvas standing turned in the world, the screen point is taken onto the image's plane
// through the canvas's camera.
TEST(UIImageHits, OnACanvasInTheWorldThePointComesThroughTheCamera) {
    Screen s{{64, 64}};
    engine::GameObject* eye = engine::GameObject::create(s.engine.scene(), "Camera");
    eye->transform()->setPosition({0, 0, -5});
    auto* camera = eye->addComponent<engine::Camera>();
    s.canvas->setRenderMode(engine::Canvas::RenderMode::WorldSpace);
    s.canvas->worldCamera = engine::ObjectRef<engine::Camera>(camera);
    auto* rt = Screen::rect(s.canvasObject);
    rt->setSizeDelta({4, 4});
    rt->setLocalScale({1, 1, 1});
    rt->setLocalEulerAngles({0, 40, 0});
    GameObject* guide = s.add("Guide", {0, 0}, {4, 4});
    guide->addComponent<engine::PolygonCollider2D>()->setPoints({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    auto* image = guide->addComponent<UIImage>();
    s.frame();
    auto screenOf = [&](float x, float y) {
        const engine::Vector3 p = camera->worldToScreenPoint(guide->transform()->transformPoint({x, y, 0}));
        return Vector2{p.x, p.y};
    };
    EXPECT_TRUE(image->isRaycastLocationValid(screenOf(0.8f, 0.3f)));
    EXPECT_TRUE(image->isRaycastLocationValid(screenOf(-0.9f, -0.6f)));
    EXPECT_FALSE(image->isRaycastLocationValid(screenOf(1.3f, 0.3f)));
    EXPECT_FALSE(image->isRaycastLocationValid(screenOf(-0.5f, 1.4f)));
    // The camera given from a script does the same.
    EXPECT_FALSE(image->isRaycastLocationValid(screenOf(1.3f, 0.3f), camera));
    EXPECT_TRUE(image->isRaycastLocationValid(screenOf(0.8f, 0.3f), camera));
}

}  // namespace
