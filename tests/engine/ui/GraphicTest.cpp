/*
 * Checks the meshes that images and mesh effects build and the rectangles that a horizontal layout
 * group and a size fitter compute. The tests set up objects on a small canvas, change properties,
 * run a frame and then read the result, since rebuilding and layout happen during the frame.
 * Vertex positions are measured from the centre of the graphic's rectangle, so a 100 x 40 image
 * runs from (-50, -20) to (50, 20).
 */
#include "engine/ui/UiFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/MeshEffects.h"

#include <gtest/gtest.h>

using engine::Color;
using engine::Color32;
using engine::Image;
using engine::Vector2;
using engine::Vector3;
using uitest::Screen;

namespace {

// Members initialise in declaration order, and each initialiser uses the one before it, so this
// order must stay. The constructor runs one frame, so a test starts with the first rebuild already
// done.
struct OneImage {
    Screen s;
    engine::GameObject* go = s.add("Image", {0, 0}, {100, 40});
    Image* image = go->addComponent<Image>();
    OneImage() { s.frame(); }
};

}  // namespace

TEST(Graphic, RebuildsOnlyWhenDirtyOrResizedAndReusesItsStorage) {
    OneImage t;
    EXPECT_EQ(t.image->rebuildCount(), 1);
    // Kept to compare addresses after later rebuilds: a quad has four vertices each time, so the
    // buffer has no reason to move.
    const engine::UIVertex* storage = t.image->mesh().vertices().data();
    t.s.frame();
    t.s.frame();
    EXPECT_EQ(t.image->rebuildCount(), 1);

    t.image->setColor({1, 0, 0, 1});
    t.s.frame();
    EXPECT_EQ(t.image->rebuildCount(), 2);
    EXPECT_EQ(t.image->mesh().vertex(0).color, (Color32{255, 0, 0, 255}));

    Screen::rect(t.go)->setSizeDelta({120, 40});
    t.s.frame();
    EXPECT_EQ(t.image->rebuildCount(), 3);
    // Vertex 2 is the top right corner, at half the new width: 120 / 2.
    EXPECT_FLOAT_EQ(t.image->mesh().vertex(2).position.x, 60);
    EXPECT_EQ(t.image->mesh().vertices().data(), storage);

    // A graphic on an inactive object is neither collected nor rebuilt.
    t.go->setActive(false);
    t.image->setColor({0, 1, 0, 1});
    t.s.frame();
    EXPECT_EQ(t.image->rebuildCount(), 3);
    EXPECT_TRUE(t.s.canvas->entries().empty());
}

TEST(Image, QuadCoversTheRectWithTheSpritesTextureCoordinates) {
    OneImage t;
    auto texture = std::make_shared<engine::Texture2D>(200, 100);
    // The sprite spans 50 to 150 of 200 pixels across and 25 to 75 of 100 up, so both coordinates
    // run from 0.25 to 0.75.
    t.image->setSprite(engine::Sprite::create(texture, {50, 25, 100, 50}));
    t.image->setColor({1, 1, 1, 0.5f});
    t.s.frame();
    const auto& v = t.image->mesh().vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(t.image->mesh().indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(v[0].position, (Vector3{-50, -20, 0}));
    EXPECT_EQ(v[2].position, (Vector3{50, 20, 0}));
    EXPECT_EQ(v[0].uv0, (Vector2{0.25f, 0.25f}));
    EXPECT_EQ(v[2].uv0, (Vector2{0.75f, 0.75f}));
    // 0.5 x 255 is 127.5, which must round up; truncation would give 127.
    EXPECT_EQ(v[1].color.a, 128);
    EXPECT_EQ(t.image->mainTexture(), texture);

    // The native size is that of the sprite's rectangle, not of the whole 200 x 100 texture.
    t.image->setNativeSize();
    EXPECT_EQ(Screen::rect(t.go)->sizeDelta(), (Vector2{100, 50}));

    // A raw image shows the part of its texture that its rectangle of texture coordinates says.
    auto* rawObject = t.s.add("Raw", {0, 0}, {10, 10});
    auto* raw = rawObject->addComponent<engine::RawImage>();
    raw->setTexture(texture);
    raw->setUvRect({0.5f, 0, 0.5f, 0.25f});
    t.s.frame();
    EXPECT_EQ(raw->mesh().vertex(0).uv0, (Vector2{0.5f, 0}));
    EXPECT_EQ(raw->mesh().vertex(2).uv0, (Vector2{1, 0.25f}));
    // Half of 200 pixels by a quarter of 100.
    raw->setNativeSize();
    EXPECT_EQ(Screen::rect(rawObject)->sizeDelta(), (Vector2{100, 25}));
}

TEST(MeshEffects, CopiesLieUnderTheGraphicAtTheirOffsets) {
    OneImage t;
    auto* outline = t.go->addComponent<engine::Outline>();
    outline->setEffectColor({0, 0, 1, 1});
    outline->setEffectDistance({2, 3});
    t.image->setColor({1, 1, 1, 0.5f});
    t.s.frame();
    const auto& mesh = t.image->mesh();
    // Five quads: the original keeps vertices 0 to 3 and copy k starts at 4 + 4k. For k = 1 that
    // is vertex 8, at (-50 + 2, -20 - 3).
    ASSERT_EQ(mesh.currentVertCount(), 20);
    ASSERT_EQ(mesh.currentIndexCount(), 30);
    const Vector2 offsets[4] = {{2, 3}, {2, -3}, {-2, 3}, {-2, -3}};
    for (int k = 0; k < 4; ++k) {
        const auto& copy = mesh.vertex(4 + 4 * k);
        EXPECT_FLOAT_EQ(copy.position.x, -50 + offsets[k].x);
        EXPECT_FLOAT_EQ(copy.position.y, -20 + offsets[k].y);
        EXPECT_EQ(copy.color, (Color32{0, 0, 255, 128}));  // the graphic's alpha carries over
    }
    // The copies' triangles come first, the original's last (drawn on top).
    EXPECT_EQ(mesh.indices()[0], 4u);
    EXPECT_EQ((std::vector<uint32_t>(mesh.indices().end() - 6, mesh.indices().end())),
              (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));

    // Switching the effect off rebuilds without it; a shadow adds a single copy.
    outline->setEnabled(false);
    auto* shadow = t.go->addComponent<engine::Shadow>();
    // The alpha of 128 expected below is then the shadow's own; multiplied by the image's half
    // alpha it would be about 64.
    shadow->setUseGraphicAlpha(false);
    t.s.frame();
    ASSERT_EQ(mesh.currentVertCount(), 8);
    EXPECT_FLOAT_EQ(mesh.vertex(4).position.x, -49);
    EXPECT_FLOAT_EQ(mesh.vertex(4).position.y, -21);
    EXPECT_EQ(mesh.vertex(4).color, (Color32{0, 0, 0, 128}));
}

TEST(Layout, HorizontalGroupPlacesChildrenInARowAndAFitterSizesIt) {
    Screen s;
    auto* row = s.add("Row", {0, 0}, {300, 50});
    auto* group = row->addComponent<engine::HorizontalLayoutGroup>();
    group->paddingLeft = 5;
    group->paddingRight = 7;
    group->paddingTop = 4;
    group->spacing = 10;
    float widths[3] = {50, 30, 20};
    engine::GameObject* kids[3];
    for (int i = 0; i < 3; ++i) kids[i] = s.add("Kid" + std::to_string(i), {0, 0}, {widths[i], 20}, row);
    kids[1]->setActive(false);
    auto* hidden = kids[1];
    s.frame();
    // Left edges in the row: 5, then 5 + 50 + 10 (the inactive child takes no room).
    auto left = [&](engine::GameObject* k) { return Screen::rect(k)->worldCorners()[1]; };
    // Corner 1 is the top left. Only differences from it are compared, so the row's place on the
    // screen does not matter.
    Vector3 rowTopLeft = Screen::rect(row)->worldCorners()[1];
    EXPECT_FLOAT_EQ(left(kids[0]).x - rowTopLeft.x, 5);
    EXPECT_FLOAT_EQ(left(kids[2]).x - rowTopLeft.x, 65);
    EXPECT_FLOAT_EQ(rowTopLeft.y - left(kids[0]).y, 4);

    hidden->setActive(true);
    group->childAlignment = engine::TextAnchor::MiddleRight;
    s.frame();
    // 50 + 30 + 20 + 2 x 10 = 120 of 288 inner width: the row is pushed right by 168.
    EXPECT_FLOAT_EQ(left(kids[0]).x - rowTopLeft.x, 5 + 168);
    EXPECT_FLOAT_EQ(left(kids[1]).x - rowTopLeft.x, 5 + 168 + 60);

    auto* fitter = row->addComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    s.frame();
    // Padding now counts towards the width, while the height stays at 50 because only the
    // horizontal fit was set.
    EXPECT_FLOAT_EQ(Screen::rect(row)->rect().width, 5 + 120 + 7);
    EXPECT_FLOAT_EQ(Screen::rect(row)->rect().height, 50);
}

TEST(Layout, GroupControllingSizesUsesPreferredSizesAndExpands) {
    Screen s;
    auto* row = s.add("Row", {0, 0}, {200, 40});
    auto* group = row->addComponent<engine::HorizontalLayoutGroup>();
    group->childControlWidth = group->childControlHeight = true;
    group->childForceExpandHeight = true;
    auto texture = std::make_shared<engine::Texture2D>(30, 10);
    // A size of 1 x 1 makes sure that the 30 x 40 expected below comes from the group: the width
    // from the sprite, the height from expanding to the row.
    auto* a = s.add("A", {0, 0}, {1, 1}, row);
    a->addComponent<Image>()->setSprite(engine::Sprite::create(texture));
    auto* b = s.add("B", {0, 0}, {70, 5}, row);  // no layout element: its own size
    s.frame();
    EXPECT_FLOAT_EQ(Screen::rect(a)->rect().width, 30);
    EXPECT_FLOAT_EQ(Screen::rect(a)->rect().height, 40);
    EXPECT_FLOAT_EQ(Screen::rect(b)->rect().width, 70);

    group->childForceExpandWidth = true;
    s.frame();
    EXPECT_FLOAT_EQ(Screen::rect(a)->rect().width, 80);  // (200 - 100) / 2 more each
    EXPECT_FLOAT_EQ(Screen::rect(b)->rect().width, 120);
}
