/*
 * Builds a panel with a nested slider from JSON text, places it under the canvas and checks that
 * sizes, component fields and the reference between objects arrive as written. A frame runs before
 * the results are read. The live panel is then copied, and the copy is checked for the same field
 * values.
 */
#include "engine/ui/UiFixture.h"

#include "engine/scene/ObjectTemplate.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/Slider.h"

#include <gtest/gtest.h>

using engine::Vector2;
using uitest::Screen;

TEST(UiTemplates, ScreensComeFromTemplatesWithRectTransformsAndControls) {
    Screen s;  // its UI system registers the UI types
    auto parsed = engine::ObjectTemplate::parse(R"({
      "name": "Panel",
      "transform": {"type": "RectTransform", "fields": {
          "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}},
      "components": [{"type": "Image", "fields": {"color": [0, 0, 1, 0.5], "raycastTarget": false}},
                     {"type": "Outline", "fields": {"effectDistance": [2, 2]}}],
      "children": [
        {"name": "Slider",
         "transform": {"type": "RectTransform", "fields": {
             "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [10, -10], "sizeDelta": [200, 20]}},
         "components": [{"type": "Image"},
                        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "wholeNumbers": true,
                                                      "value": 4.4, "fillRect": {"ref": "Slider/Fill"}}}],
         "children": [{"name": "Fill", "transform": {"type": "RectTransform"}}]}
      ]})");
    // Stops the test here on a parse error, since parsed.value is used next.
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    engine::GameObject* panel = parsed.value->instantiate(s.engine.scene(), s.canvasObject->transform());
    s.frame();

    auto* rt = Screen::rect(panel);
    ASSERT_NE(rt, nullptr);
    // Stretched over 800 x 600 with a size delta of -40 each way, which leaves a 20 unit margin on
    // each side.
    EXPECT_EQ(rt->rect().width, 760);
    EXPECT_EQ(rt->rect().height, 560);
    auto* image = panel->getComponent<engine::Image>();
    EXPECT_FALSE(image->raycastTarget());
    // Five quads of four vertices each.
    EXPECT_EQ(image->mesh().currentVertCount(), 20);  // the outline's four copies and the quad

    auto* slider = panel->transform()->find("Slider")->gameObject()->getComponent<engine::Slider>();
    ASSERT_NE(slider, nullptr);
    // wholeNumbers rounds the template's 4.4 to 4.
    EXPECT_FLOAT_EQ(slider->value(), 4);
    ASSERT_TRUE(slider->fillRect);
    // The fill's right anchor is the value's share of the range, (4 - 0) / (10 - 0), so it uses
    // the rounded value. The reference to the child had to resolve for this to be set.
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 0.4f);
    // Top-left of the slider sits 10 units in from the panel's top-left corner.
    auto corners = Screen::rect(slider->gameObject())->worldCorners();
    EXPECT_FLOAT_EQ(corners[1].x, 20 + 10);
    EXPECT_FLOAT_EQ(corners[1].y, 600 - 20 - 10);

    // Copies keep the fields.
    engine::GameObject* copy = s.engine.scene().instantiate(*panel, s.canvasObject->transform());
    // The copy comes from the instantiated panel, not from the parsed template.
    s.frame();
    EXPECT_EQ(Screen::rect(copy)->sizeDelta(), (Vector2{-40, -40}));
    EXPECT_EQ(copy->getComponent<engine::Image>()->color(), (engine::Color{0, 0, 1, 0.5f}));
}
