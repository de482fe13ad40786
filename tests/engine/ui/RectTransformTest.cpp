/*
 * Checks how a rect's size, place and corners follow from anchors, pivot and size delta, and how
 * the root canvas maps its units to screen pixels. Each case builds its own Screen, writes layout
 * values and compares the derived ones with numbers worked out by hand. The rect transform tests
 * read straight after writing, with no frame between, so results there must be current at once.
 * The canvas tests run a frame before they read. Corner 0 is bottom-left, 1 top-left and 2
 * top-right.
 */
#include "engine/ui/UiFixture.h"

#include "engine/ui/CanvasScaler.h"

#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using uitest::Screen;

namespace {

void expectRect(Rect r, Rect want) {
    EXPECT_NEAR(r.x, want.x, 1e-3f);
    EXPECT_NEAR(r.y, want.y, 1e-3f);
    EXPECT_NEAR(r.width, want.width, 1e-3f);
    EXPECT_NEAR(r.height, want.height, 1e-3f);
}

void expectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) { testsupport::expectNear(a, b, tolerance); }

// A 50 x 20 child centred in a 400 x 200 panel, which is centred on the 800 x 600 screen. Members
// initialise in declaration order and each uses an earlier one, so the order must stay.
struct Parent {
    Screen s;
    engine::GameObject* panel = s.add("Panel", {0, 0}, {400, 200});
    engine::GameObject* child = s.add("Child", {0, 0}, {50, 20}, panel);
    RectTransform* rt = Screen::rect(child);
};

}  // namespace

// Size is the anchor span times the parent's size plus sizeDelta, and the origin is minus pivot
// times size, because the rect is measured from the child's own pivot. In the last row the width
// is 400 * 1 + 10 = 410 and the height 200 * 0 + 30 = 30, with the pivot at the bottom-left giving
// (0, 0).
TEST(RectTransform, RectFollowsAnchorsPivotAndSizeDelta) {
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta;
        Rect rect;
    } cases[] = {
        {{0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {50, 20},
         {-25, -10, 50, 20}},                                               // fixed size, centred pivot
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {50, 20}, {0, -20, 50, 20}},   // pivot top-left
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -100, 400, 200}},     // stretched over the parent
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {-190, -95, 380, 190}},  // stretched with a margin
        {{0, 0.5f}, {1, 0.5f}, {0, 0}, {10, 30}, {0, 0, 410, 30}},          // stretched in X only
    };
    for (const Case& c : cases) {
        Parent p;
        p.rt->setAnchorMin(c.anchorMin);
        p.rt->setAnchorMax(c.anchorMax);
        p.rt->setPivot(c.pivot);
        p.rt->setSizeDelta(c.sizeDelta);
        expectRect(p.rt->rect(), c.rect);
    }
}

TEST(RectTransform, AnchoredPositionIsThePivotsOffsetFromTheAnchor) {
    Parent p;
    // Anchored to the parent's top-right corner, pivot at the child's top-right: (-10, -5) sits
    // 10 left of and 5 below that corner.
    p.rt->setAnchorMin({1, 1});
    p.rt->setAnchorMax({1, 1});
    p.rt->setPivot({1, 1});
    p.rt->setAnchoredPosition({-10, -5});
    // Local position runs from the panel's centred pivot: its top-right corner is at (200, 100),
    // less (10, 5).
    expectNear(p.rt->localPosition(), {190, 95, 0});
    auto corners = p.rt->worldCorners();
    // Panel centre is the screen centre (400, 300); its top-right is (600, 400).
    expectNear(corners[2], {590, 395, 0});
    // Bottom-left is the top-right corner less the child's 50 x 20 size.
    expectNear(corners[0], {540, 375, 0});
    EXPECT_EQ(p.rt->anchoredPosition(), Vector2(-10, -5));
}

TEST(RectTransform, ChildrenKeepTheirAnchoredPositionsWhenTheParentResizes) {
    Parent p;
    p.rt->setAnchorMin({0, 1});
    p.rt->setAnchorMax({0, 1});
    p.rt->setAnchoredPosition({15, -15});
    auto* grand = p.s.add("Grand", {0, 0}, {0, 0}, p.child);
    RectTransform* g = Screen::rect(grand);
    g->setAnchorMin({0, 0});
    g->setAnchorMax({1, 1});

    Screen::rect(p.panel)->setSizeDelta({600, 300});
    EXPECT_EQ(p.rt->anchoredPosition(), Vector2(15, -15));
    // The panel now spans 600 x 300 about (400, 300), so its top-left is (100, 450). The child's
    // pivot lies at (115, 435), and half its size further left and up gives (90, 445).
    expectNear(p.rt->worldCorners()[1], {400 - 300 + 15 - 25, 300 + 150 - 15 + 10, 0});

    // A stretched grandchild follows the child's size and place.
    p.rt->setSizeDelta({80, 40});
    expectRect(g->rect(), {-40, -20, 80, 40});
    expectNear(g->worldCorners()[0], p.rt->worldCorners()[0]);

    // Moved under a parent of another size, a stretched object takes that size and its own
    // children follow it.
    auto* other = p.s.add("Other", {0, 0}, {300, 100});
    auto* stretched = p.s.add("Stretched", {0, 0}, {0, 0}, p.panel);
    Screen::rect(stretched)->setAnchorMin({0, 0});
    Screen::rect(stretched)->setAnchorMax({1, 1});
    auto* corner = p.s.add("Corner", {0, 0}, {10, 10}, stretched);
    Screen::rect(corner)->setAnchorMin({1, 1});
    Screen::rect(corner)->setAnchorMax({1, 1});
    stretched->transform()->setParent(other->transform(), false);
    // The top-right anchor is half of 300 x 100 from the centre. Under the 600 x 300 panel it was
    // (300, 150), so a stale value would show here.
    expectNear(Screen::rect(corner)->localPosition(), {150, 50, 0});
}

TEST(RectTransform, SetSizeWithCurrentAnchorsMeasuresTheWholeSize) {
    Parent p;
    p.rt->setAnchorMin({0, 0});
    p.rt->setAnchorMax({0.5f, 1});
    p.rt->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 250);
    p.rt->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_FLOAT_EQ(p.rt->rect().width, 250);
    EXPECT_FLOAT_EQ(p.rt->rect().height, 50);
    // The anchors span 200 of the width and all 200 of the height, so sizeDelta holds only the
    // difference: 250 - 200 = 50 and 50 - 200 = -150.
    EXPECT_EQ(p.rt->sizeDelta(), Vector2(50, -150));
}

TEST(Canvas, RootCanvasCoversTheScreenInPixels) {
    Screen s({1024, 768});
    auto* box = s.add("Box", {0, 0}, {100, 100});
    RectTransform* rt = Screen::rect(box);
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setAnchoredPosition({10, 20});
    s.frame();
    expectNear(rt->worldCorners()[0], {10, 20, 0});

    s.ui.setScreenSize({640, 480});
    s.frame();
    // The box is anchored to the bottom-left, which stays at pixel (0, 0) whatever the screen
    // size.
    expectNear(rt->worldCorners()[0], {10, 20, 0});
    expectRect(Screen::rect(s.canvasObject)->rect(), {-320, -240, 640, 480});
}

// The factor blends the logarithms of the width and height ratios by match. For 1600 x 300 the
// ratios are 2 and 0.5, whose base 2 logs 1 and -1 average to 0, giving 1; a plain average would
// give 1.25.
TEST(CanvasScaler, ScalesTheReferenceResolutionByWidthHeightOrBetween) {
    struct Case {
        Vector2 screen;
        float match;
        float factor;
    } cases[] = {
        {{1600, 1200}, 0, 2},    // twice the reference both ways
        {{1600, 600}, 0, 2},     // width only
        {{1600, 600}, 1, 1},     // height only
        {{1600, 300}, 0.5f, 1},  // 2x and 0.5x average to 1 in log space
        {{400, 300}, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        Screen s(c.screen);
        auto* scaler = s.canvasObject->addComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {800, 600};
        scaler->matchWidthOrHeight = c.match;
        s.frame();
        EXPECT_NEAR(s.canvas->scaleFactor(), c.factor, 1e-4f) << c.screen.x << "x" << c.screen.y;
        // The canvas rectangle is the screen in canvas units, scaled back to pixels.
        EXPECT_NEAR(Screen::rect(s.canvasObject)->rect().width * c.factor, c.screen.x, 1e-2f);
        EXPECT_NEAR(Screen::rect(s.canvasObject)->worldCorners()[2].y, c.screen.y, 1e-2f);
    }
}

TEST(CanvasScaler, ConstantPixelSizeUsesItsFactor) {
    Screen s;
    auto* scaler = s.canvasObject->addComponent<engine::CanvasScaler>();
    scaler->scaleFactor = 1.5f;
    s.frame();
    EXPECT_FLOAT_EQ(s.canvas->scaleFactor(), 1.5f);
    auto* box = s.add("Box", {0, 0}, {100, 100});
    s.frame();
    // 100 units become 150 pixels, so the corner is 75 left of and below (400, 300).
    expectNear(Screen::rect(box)->worldCorners()[0], {325, 225, 0});
}
