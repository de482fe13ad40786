/*
 * Builds the boot screen's widgets in code below one root object and hands the component
 * references to the parts it changes later. Small helpers create the rectangles, texts and
 * placeholder logos; buildHotUpdateScreen places them. No click handler is attached here.
 */
#include "hotupdate/HotUpdateScreenLayout.h"

#include "hotupdate/CHotUpdate.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace quillmoor {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// The object is created with a RectTransform, so its rectangle can be set at once. Anchors keep
// their defaults; addFill changes them afterwards.
GameObject* add(GameObject& parent, const std::string& name, Vector2 position, Vector2 size) {
    auto* object = GameObject::create<engine::RectTransform>(parent.scene(), name);
    object->transform()->setParent(parent.transform(), false);
    auto* rect = engine::rectTransformOf(object);
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(position);
    return object;
}

// Stretched over its parent.
GameObject* addFill(GameObject& parent, const std::string& name) {
    // With the anchors on the parent's corners, the size is a difference from the parent's size,
    // so zero means exactly as large.
    auto* object = add(parent, name, {0, 0}, {0, 0});
    auto* rect = engine::rectTransformOf(object);
    rect->setAnchorMin({0, 0});
    rect->setAnchorMax({1, 1});
    return object;
}

engine::Text* addText(GameObject& parent, const std::string& name, Vector2 position, Vector2 size, int fontSize) {
    auto* text = add(parent, name, position, size)->addComponent<engine::Text>();
    text->setFontPath(kHotUpdateScreenFont);
    text->setFontSize(fontSize);
    text->setAlignment(engine::TextAnchor::MiddleCenter);
    text->setColor(Color(1, 1, 1));
    return text;
}

// `index` must be 0 to 7, as it picks from the eight colours without a check.
std::shared_ptr<engine::Texture2D> logoTexture(int index) {
    // Placeholder art: one hue per language, so that the choice shows on screen.
    static constexpr engine::Color32 kColours[] = {{200, 200, 210, 255}, {220, 70, 70, 255},  {240, 240, 240, 255},
                                                   {70, 110, 220, 255},  {230, 180, 40, 255}, {90, 170, 90, 255},
                                                   {150, 80, 200, 255},  {40, 170, 170, 255}};
    auto texture = std::make_shared<engine::Texture2D>(480, 160, engine::Texture2D::Format::RGBA32,
                                                       "gameName_" + std::to_string(index));
    texture->fill(kColours[index]);
    texture->apply();
    return texture;
}

}  // namespace

// Call it once per component, before the component picks its logo: the logo list is filled here,
// and a second call would append eight more textures.
void buildHotUpdateScreen(GameObject& root, CHotUpdate& hot) {
    root.addComponent<engine::Canvas>();
    auto* scaler = root.addComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The positions and sizes below are in units of this 1280 by 720 screen, not in device pixels.
    scaler->referenceResolution = {1280, 720};
    hot.canvasScaler = scaler;

    addFill(root, "Background")->addComponent<engine::Image>()->setColor(Color(0.08f, 0.09f, 0.12f));

    hot.img_gameName = add(root, "GameName", {0, 140}, {480, 160})->addComponent<engine::Image>();
    // The loop bound has to match the number of colours in logoTexture. The image itself gets no
    // texture yet.
    for (int i = 0; i < 8; ++i) hot.gameNames.push_back(logoTexture(i));

    // Taking positions as centres, the bar's top is at -180 + 12 = -168 and the progress text's
    // lower edge at -144 - 20 = -164, which leaves four units between them.
    GameObject* bar = add(root, "ProgressBar", {0, -180}, {900, 24});
    auto* slider = bar->addComponent<engine::Slider>();
    // The bar shows progress only, so the player must not be able to drag it.
    slider->setInteractable(false);
    addFill(*bar, "Background")->addComponent<engine::Image>()->setColor(Color(0.2f, 0.22f, 0.28f));
    GameObject* fillArea = addFill(*bar, "Fill Area");
    GameObject* fill = addFill(*fillArea, "Fill");
    fill->addComponent<engine::Image>()->setColor(Color(0.35f, 0.75f, 0.45f));
    // The slider is given the inner Fill object, not the area around it, which keeps spanning the
    // whole bar.
    slider->fillRect = engine::rectTransformOf(fill);
    hot.progressBar = slider;
    // Beside the bar, not in it: the text stays when the finished screen hides the bar.
    hot.progressTxt = addText(root, "ProgressText", {0, -144}, {900, 40}, 24);

    hot.tips = addText(root, "Tips", {0, -250}, {1100, 40}, 20);
    hot.tips->setText("Preparing the game content for its first start, this happens once");

    GameObject* pop = add(root, "PopPanel", {0, 0}, {720, 320});
    pop->addComponent<engine::Image>()->setColor(Color(0.14f, 0.15f, 0.2f, 0.96f));
    hot.popPanel_root = pop;
    hot.popPanel_content = addText(*pop, "Content", {0, 50}, {660, 160}, 24);
    // Placed relative to the panel: the button's top is at -100 + 32 = -68, below the message's
    // lower edge at 50 - 80 = -30.
    GameObject* buttonObject = add(*pop, "Button", {0, -100}, {240, 64});
    auto* buttonImage = buttonObject->addComponent<engine::Image>();
    buttonImage->setColor(Color(0.3f, 0.55f, 0.9f));
    auto* button = buttonObject->addComponent<engine::Button>();
    button->targetGraphic = buttonImage;
    // This label is not handed to the component, so its text is settled here.
    addText(*buttonObject, "Label", {0, 0}, {240, 64}, 24)->setText("OK");
    hot.popPanel_btn1 = button;
    // The panel starts hidden; the component keeps its references to the panel, the message and
    // the button for when it has something to say.
    pop->setActive(false);
}

}  // namespace quillmoor
