#include "engine/ui/UiFixture.h"

#include "engine/render/OffscreenDrawer.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>

using engine::Color32;
using engine::GameObject;
using engine::Vector2;
using uitest::Screen;

namespace {

constexpr const char* kFont = "DejaVuSans.ttf";

// The UI drawn by the GL renderer into an image every frame.
struct Drawn {
    Screen s{{200, 100}};
    std::unique_ptr<engine::OffscreenDrawer> image;
    engine::CanvasBatcher batcher{s.ui};
    Drawn() {
        std::string error;
        image = engine::OffscreenDrawer::create(200, 100, error);
        if (!image) throw std::runtime_error("no off-screen drawer: " + error);
        image->background = {0, 0, 0, 255};
        batcher.attach(*image);
    }
    Color32 pixel(int x, int y) const { return image->pixel(x, y); }
};

}  // namespace

TEST(Drawing, AnImageQuadLandsWhereItsRectTransformSays) {
    Drawn d;
    GameObject* box = d.s.add("Box", {0, 0}, {40, 20});
    auto* rt = Screen::rect(box);
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setAnchoredPosition({10, 30});
    box->addComponent<engine::Image>()->setColor({1, 0, 0, 1});
    d.s.frame();
    EXPECT_EQ(d.pixel(10, 30), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(d.pixel(49, 49), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(d.pixel(9, 30), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(d.pixel(50, 30), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(d.pixel(10, 50), (Color32{0, 0, 0, 255}));

    // A later sibling draws on top; a canvas group's alpha and a control's tint reach the pixels.
    GameObject* over = d.s.add("Over", {0, 0}, {200, 100});
    over->addComponent<engine::Image>()->setColor({0, 0, 1, 1});
    over->addComponent<engine::CanvasGroup>()->alpha = 0.5f;
    d.s.frame();
    EXPECT_EQ(d.pixel(20, 40), (Color32{127, 0, 128, 255}));  // alpha 128/255 over red
    EXPECT_EQ(d.pixel(100, 80), (Color32{0, 0, 128, 255}));
    over->getComponent<engine::Image>()->setTint({0, 0, 0, 1});
    d.s.frame();
    EXPECT_EQ(d.pixel(100, 80), (Color32{0, 0, 0, 255}));

    // Meshes with one texture merge into one command.
    EXPECT_EQ(d.batcher.lastFrame().commands.size(), 1u);
    EXPECT_EQ(d.batcher.lastFrame().indices.size(), 12u);
}

TEST(Drawing, AMaskClipsWhatIsDrawnAndHitBelowIt) {
    Drawn d;
    GameObject* view = d.s.add("View", {0, 0}, {40, 40});
    view->addComponent<engine::RectMask2D>();
    GameObject* big = d.s.add("Big", {0, 0}, {200, 100}, view);
    big->addComponent<engine::Image>()->setColor({0, 1, 0, 1});
    d.s.frame();
    EXPECT_EQ(d.pixel(100, 50).g, 255);
    EXPECT_EQ(d.pixel(70, 50).g, 0);
    std::vector<engine::RaycastResult> hits;
    d.s.ui.events().raycastAll({70, 50}, hits);
    EXPECT_TRUE(hits.empty());
}

TEST(Text, QuadsPerCharacterInCanvasUnitsFromTheFontAtlas) {
    Screen s;
    auto* scaler = s.canvasObject->addComponent<engine::CanvasScaler>();
    scaler->scaleFactor = 2;
    GameObject* go = s.add("Label", {0, 0}, {300, 50});
    auto* text = go->addComponent<engine::Text>();
    text->setFontPath(kFont);
    ASSERT_TRUE(text->font());
    text->setFontSize(20);
    text->setText("Hé <b>x</b>");
    s.frame();
    // One quad per character, the markup's characters included.
    ASSERT_EQ(text->mesh().currentVertCount(), 4 * 11);
    const auto& gen = text->cachedTextGenerator();
    ASSERT_EQ(gen.verts().size(), 44u);
    // Generator pixels are halved into canvas units; its texture coordinates address the atlas
    // texture as they are.
    EXPECT_FLOAT_EQ(text->mesh().vertex(0).position.x, gen.verts()[0].position.x / 2);
    EXPECT_EQ(text->mesh().vertex(0).uv0, gen.verts()[0].uv0);
    auto atlas = text->mainTexture();
    EXPECT_EQ(atlas->width(), text->font()->atlasWidth());
    EXPECT_EQ(atlas->format(), engine::Texture2D::Format::Alpha8);

    // A fitter sizes the label to its text.
    auto* fitter = go->addComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    s.frame();
    EXPECT_NEAR(Screen::rect(go)->rect().width, gen.preferredWidth() / 2, 1.0f);
    EXPECT_LT(Screen::rect(go)->rect().width, 300);

    // A missing font is logged and the label is drawn in the default font, not left blank; it
    // keeps the name it was given.
    engine::LogCapture capture;
    text->setFontPath("/nonexistent/font.ttf");
    s.frame();
    ASSERT_TRUE(text->font());
    EXPECT_TRUE(text->font()->path().ends_with("DejaVuSans.ttf")) << text->font()->path();
    EXPECT_EQ(text->fontPath(), "/nonexistent/font.ttf");
    EXPECT_GT(text->mesh().currentVertCount(), 0);
    EXPECT_TRUE(capture.containsSubstring("/nonexistent/font.ttf"));
}

// A label made without a font (as scripts make one) is drawn in the default font.
TEST(Text, ALabelGivenNoFontIsDrawnInTheDefaultFont) {
    Screen s;
    auto* text = s.add("Label", {0, 0}, {300, 50})->addComponent<engine::Text>();
    text->setText("Hello");
    s.frame();
    EXPECT_FALSE(text->font());  // none was given
    EXPECT_EQ(text->mesh().currentVertCount(), 4 * 5);
    EXPECT_NE(text->mainTexture(), nullptr);
}

TEST(Text, ANewScaleFactorLaysTheLabelOutAgainInPixelsOfTheNewSize) {
    Screen s;
    auto* scaler = s.canvasObject->addComponent<engine::CanvasScaler>();
    auto* text = s.add("Label", {0, 0}, {300, 50})->addComponent<engine::Text>();
    text->setFontPath(kFont);
    text->setText("Wide");
    s.frame();
    const float width = text->cachedTextGenerator().preferredWidth();
    ASSERT_GT(width, 0);
    // The label keeps its rectangle in canvas units; only the pixels under it change.
    scaler->scaleFactor = 2;
    s.frame();
    EXPECT_NEAR(text->cachedTextGenerator().preferredWidth(), 2 * width, 2.0f);
}

TEST(Drawing, AnOutlinedLabelHasOutlineColouredPixelsAroundItsGlyphs) {
    Drawn d;
    GameObject* go = d.s.add("Label", {0, 0}, {200, 100});
    auto* text = go->addComponent<engine::Text>();
    text->setFontPath(kFont);
    text->setFontSize(40);
    text->setAlignment(engine::TextAnchor::MiddleCenter);
    text->setColor({1, 1, 1, 1});
    text->setText("I");
    auto* outline = go->addComponent<engine::Outline>();
    outline->setEffectColor({1, 0, 0, 1});
    outline->setEffectDistance({3, 3});
    d.s.frame();
    // Along the middle row: red, then white in the stem, then red again.
    int y = 50, firstRed = -1, firstWhite = -1, lastWhite = -1, lastRed = -1;
    for (int x = 0; x < 200; ++x) {
        Color32 p = d.pixel(x, y);
        bool red = p.r > 200 && p.g<60, white = p.r> 200 && p.g > 200 && p.b > 200;
        if (red && firstRed < 0) firstRed = x;
        if (red) lastRed = x;
        if (white && firstWhite < 0) firstWhite = x;
        if (white) lastWhite = x;
    }
    ASSERT_GE(firstWhite, 0) << "no glyph pixels";
    ASSERT_GE(firstRed, 0) << "no outline pixels";
    EXPECT_LT(firstRed, firstWhite);
    EXPECT_GT(lastRed, lastWhite);
    EXPECT_LE(firstWhite - firstRed, 4);
}
