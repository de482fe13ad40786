// The draw list kept from frame to frame against one made from scratch: a screen goes through a
// run of changes, one a frame, and after each the batcher's list must equal the list of a new
// screen built in that state.
#include "engine/ui/UiFixture.h"

#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using uitest::Screen;

namespace {

// Compares the draw list a batcher keeps across frames with the list of a newly built screen.
// Batched builds one fixed screen, steps() lists changes to it, and expectSameList() compares two
// screens' last lists part by part. The first test applies the steps one after another to a single
// kept screen and, after each, replays all steps so far on a fresh one. The second lets changes
// pile up over frames that build no list. Both need a change to have the same effect on either
// screen, so changes reach objects only through the Batched they are given.
class SizedDrawer : public engine::Drawer {
public:
    int width() const override { return w; }
    int height() const override { return h; }
    // Nothing needs to be painted, since the tests read the list back from the batcher's
    // lastFrame().
    void draw(const engine::DrawList&) override {}
    // Open to the steps: the screen size step writes new values here, and the next width() and
    // height() calls return them.
    int w = 800, h = 600;
};

// Two canvases: the first scaled to a reference size, with a faded panel of images, a masked
// panel, a label, an outlined image, an image with a material and one inactive image; the
// second drawn above it with one image.
struct Batched {
    // The order of these members matters: the batcher is built from s.ui, so it must come after
    // the screen, and it is destroyed before both the screen and the drawer it is attached to.
    SizedDrawer drawer;
    Screen s;
    engine::CanvasBatcher batcher{s.ui};
    // Each Batched makes its own textures, so the same role has a different pointer in the kept
    // and the fresh screen. textureName() bridges that.
    std::shared_ptr<engine::Texture2D> red = std::make_shared<engine::Texture2D>(4, 4),
                                       blue = std::make_shared<engine::Texture2D>(8, 8);
    std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>();
    GameObject *panel, *masked, *hidden, *topObject;
    std::vector<engine::Image*> images;  // of the panel
    // Plain pointers into the scene. The last steps destroy images[2]'s object and inMask1, so a
    // step placed after those must not use them. The label has to survive every step, because
    // textureName() reads its texture.
    engine::Image *inMask0, *inMask1, *outlined, *withMaterial, *top;
    engine::CanvasGroup *group, *innerGroup;
    engine::RectMask2D* mask;
    engine::Outline* outline;
    engine::Text* label;
    engine::Canvas* topCanvas;

    Batched() {
        auto* scaler = s.canvasObject->addComponent<engine::CanvasScaler>();
        // Ties the layout of the first canvas to the screen size, so the screen size step changes
        // more than the canvas's bounds.
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        panel = s.add("Panel", {-200, 100}, {300, 200});
        group = panel->addComponent<engine::CanvasGroup>();
        for (int i = 0; i < 4; ++i) {
            // The images start at x = -100, -40, 20 and 80 and are 50 wide, which leaves gaps of
            // 10 between them.
            auto* image = s.add("Image" + std::to_string(i), {-100.0f + 60 * i, 0}, {50, 50}, panel)
                              ->addComponent<engine::Image>();
            // Blue runs 0, 0.25, 0.5, 0.75, so the four differ in vertex colour and a wrong order
            // shows up in the comparison.
            image->setColor({1, 0.5f, 0.25f * i, 1});
            images.push_back(image);
        }
        images[1]->setSprite(engine::Sprite::create(red));
        // Nested under the panel's group, so a change of the outer alpha can be tried with the
        // inner group following it and, after a later step, ignoring it.
        innerGroup = images[1]->gameObject()->addComponent<engine::CanvasGroup>();
        masked = s.add("Masked", {150, -100}, {100, 100});
        mask = masked->addComponent<engine::RectMask2D>();
        inMask0 = s.add("InMask0", {0, 0}, {60, 60}, masked)->addComponent<engine::Image>();
        // Eighty wide and shifted by 60 in a mask 100 wide, so it reaches past the mask's edge,
        // while InMask0 at 60 by 60 fits inside.
        inMask1 = s.add("InMask1", {60, 40}, {80, 80}, masked)->addComponent<engine::Image>();
        label = s.add("Label", {0, 250}, {300, 40})->addComponent<engine::Text>();
        label->setFontPath("DejaVuSans.ttf");
        label->setText("Score 10");
        GameObject* outlinedObject = s.add("Outlined", {-300, -200}, {40, 40});
        outlined = outlinedObject->addComponent<engine::Image>();
        outline = outlinedObject->addComponent<engine::Outline>();
        withMaterial = s.add("WithMaterial", {300, 200}, {40, 40})->addComponent<engine::Image>();
        // The batch keeps a pointer to this material, so a later step can change its texture
        // without touching the image that uses it.
        material->setMainTexture(red);
        withMaterial->setMaterial(material);
        hidden = s.add("Hidden", {0, -250}, {30, 30});
        hidden->addComponent<engine::Image>();
        // Switched off before the first frame, so the step that activates it shows an image that
        // no earlier list contained.
        hidden->setActive(false);

        auto* topRoot = engine::GameObject::create<engine::RectTransform>(s.engine.scene(), "Top");
        topCanvas = topRoot->addComponent<engine::Canvas>();
        // Starts above the first canvas; the sorting order step later moves it to -1, which must
        // reorder whole canvases in the list.
        topCanvas->setSortingOrder(1);
        topObject = engine::GameObject::create<engine::RectTransform>(s.engine.scene(), "TopImage");
        topObject->transform()->setParent(topRoot->transform(), false);
        Screen::rect(topObject)->setSizeDelta({100, 20});
        top = topObject->addComponent<engine::Image>();
        top->setColor({0, 1, 0, 0.5f});
        batcher.attach(drawer);
    }
};

using Change = std::function<void(Batched&)>;

struct Step {
    const char* what;
    // Runs once on the kept screen and once on every fresh screen from its own turn onward, so it
    // must give the same result each time and hold no state of its own.
    Change change;
    int frames = 1;  // before it shows: a destroy happens at the end of the frame it is asked in
};

// In order; each one applies on top of those before it.
const std::vector<Step>& steps() {
    // Order is part of the test. The outer alpha goes to zero after the inner group was told to
    // ignore it, and the material is given to a second image after its texture changed. Inserting
    // or moving a step changes the state that all later steps run in.
    static const std::vector<Step> list = {
        {"nothing", [](Batched&) {}},
        {"an image recoloured", [](Batched& b) { b.images[0]->setColor({0, 0, 1, 1}); }},
        {"a tint", [](Batched& b) { b.images[2]->setTint({0.5f, 0.5f, 0.5f, 1}); }},
        {"two images recoloured", [](Batched& b) {
             // Two changes in one frame, in different parts of the canvas: one in the panel, one
             // under the mask.
             b.images[3]->setColor({1, 1, 1, 0.5f});
             b.inMask1->setColor({1, 0, 0, 1});
         }},
        {"an image resized", [](Batched& b) { Screen::rect(b.images[3]->gameObject())->setSizeDelta({20, 70}); }},
        {"an image moved", [](Batched& b) { Screen::rect(b.images[0]->gameObject())->setAnchoredPosition({-90, 30}); }},
        {"a sprite of another texture", [](Batched& b) { b.images[2]->setSprite(engine::Sprite::create(b.blue)); }},
        {"a group's alpha", [](Batched& b) { b.group->alpha = 0.5f; }},
        {"an inner group's alpha", [](Batched& b) { b.innerGroup->alpha = 0.25f; }},
        {"an inner group ignoring the outer one", [](Batched& b) { b.innerGroup->ignoreParentGroups = true; }},
        {"a group's alpha to zero", [](Batched& b) { b.group->alpha = 0; }},
        {"a group's alpha back", [](Batched& b) { b.group->alpha = 1; }},
        {"a mask moved", [](Batched& b) { Screen::rect(b.masked)->setAnchoredPosition({170, -60}); }},
        {"an image in the mask moved", [](Batched& b) { Screen::rect(b.inMask0->gameObject())->setAnchoredPosition({-30, 10}); }},
        {"a panel moved and turned",
         [](Batched& b) {
             Screen::rect(b.panel)->setAnchoredPosition({-150, 80});
             b.panel->transform()->setLocalEulerAngles({0, 0, 10});
         }},
        {"a mask disabled", [](Batched& b) { b.mask->setEnabled(false); }},
        {"a mask enabled", [](Batched& b) { b.mask->setEnabled(true); }},
        {"sibling order", [](Batched& b) { b.images[0]->transform()->setSiblingIndex(3); }},
        {"a panel deactivated", [](Batched& b) { b.panel->setActive(false); }},
        {"a panel activated", [](Batched& b) { b.panel->setActive(true); }},
        {"an object activated", [](Batched& b) { b.hidden->setActive(true); }},
        {"a graphic disabled", [](Batched& b) { b.images[1]->setEnabled(false); }},
        {"a graphic enabled", [](Batched& b) { b.images[1]->setEnabled(true); }},
        {"a label's text", [](Batched& b) { b.label->setText("Score 1234"); }},
        {"an outline's distance", [](Batched& b) { b.outline->setEffectDistance({3, -3}); }},
        {"a material's texture", [](Batched& b) { b.material->setMainTexture(b.blue); }},
        {"a material set", [](Batched& b) { b.inMask0->setMaterial(b.material); }},
        {"a material of another shader", [](Batched& b) {
             // Makes a new material on each call, so the two screens hold different objects here;
             // the comparison goes by shader name for that reason.
             b.images[1]->setMaterial(std::make_shared<engine::Material>("UI/Hollow"));
         }},
        {"sorting order", [](Batched& b) { b.topCanvas->setSortingOrder(-1); }},
        {"an image added", [](Batched& b) {
             b.s.add("Added", {0, -60}, {20, 20}, b.panel)->addComponent<engine::Image>()->setColor({0, 1, 1, 1});
         }},
        {"an image moved, then moved to the other canvas",
         [](Batched& b) {
             // Both happen within one frame, so the image has a pending move on the first canvas
             // when it leaves for the second.
             Screen::rect(b.images[0]->gameObject())->setAnchoredPosition({0, 0});
             b.images[0]->transform()->setParent(b.topObject->transform(), false);
         }},
        {"an image moved to the other canvas",
         [](Batched& b) { b.images[3]->transform()->setParent(b.topObject->transform(), false); }},
        {"an object destroyed", [](Batched& b) { b.s.engine.scene().destroy(b.images[2]->gameObject()); }, 2},
        {"a graphic destroyed", [](Batched& b) { b.s.engine.scene().destroy(b.inMask1); }, 2},
        // The UI takes the drawer's size when the frame is drawn, for the next one.
        {"screen size", [](Batched& b) {
             b.drawer.w = 400;
             b.drawer.h = 700;
         }, 2},
        {"a canvas disabled", [](Batched& b) { b.topCanvas->setEnabled(false); }},
        {"a canvas enabled", [](Batched& b) { b.topCanvas->setEnabled(true); }},
    };
    return list;
}

// Textures of the two screens compared by role.
std::string textureName(const Batched& b, const engine::Texture2D* t) {
    // Roles are checked in turn, and whatever matches none is "other", which compares equal to any
    // other unnamed texture. A texture added to Batched needs its own name here to be told apart.
    if (t == b.red.get()) return "red";
    if (t == b.blue.get()) return "blue";
    if (t == engine::Texture2D::white().get()) return "white";
    // The null check comes first, so a command without a texture is "other" even if the label has
    // no texture yet.
    return t && t == b.label->mainTexture().get() ? "atlas" : "other";
}

// A failing ASSERT leaves only this function, so callers check HasFatalFailure() before going on.
void expectSameList(const Batched& kept, const Batched& fresh) {
    const engine::DrawList& a = kept.batcher.lastFrame();
    const engine::DrawList& e = fresh.batcher.lastFrame();
    // Sizes come first because the loop below indexes both lists by the length of one.
    ASSERT_EQ(a.vertices.size(), e.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        ASSERT_EQ(a.vertices[i].position, e.vertices[i].position) << "vertex " << i;
        ASSERT_EQ(a.vertices[i].color, e.vertices[i].color) << "vertex " << i;
        ASSERT_EQ(a.vertices[i].uv0, e.vertices[i].uv0) << "vertex " << i;
    }
    EXPECT_EQ(a.indices, e.indices);
    ASSERT_EQ(a.commands.size(), e.commands.size());
    for (size_t i = 0; i < a.commands.size(); ++i) {
        const engine::DrawCommand &x = a.commands[i], &y = e.commands[i];
        EXPECT_EQ(textureName(kept, x.texture.get()), textureName(fresh, y.texture.get())) << "command " << i;
        EXPECT_EQ(x.firstIndex, y.firstIndex) << "command " << i;
        EXPECT_EQ(x.indexCount, y.indexCount) << "command " << i;
        EXPECT_EQ(x.clipped, y.clipped) << "command " << i;
        auto shader = [](const engine::DrawCommand& c) { return c.material ? c.material->shaderName() : "(none)"; };
        EXPECT_EQ(shader(x), shader(y)) << "command " << i;
        // An unclipped command's rectangle is not compared.
        if (x.clipped) {
            EXPECT_EQ(x.clip, y.clip) << "command " << i;
        }
    }
}

}  // namespace

TEST(Batching, TheListKeptAcrossChangesIsTheListMadeFromScratch) {
    Batched kept;
    kept.s.frame();
    kept.s.frame();
    const auto& all = steps();
    for (size_t done = 0; done < all.size(); ++done) {
        // Adds the step's description to any failure message, since the vertex or command number
        // alone does not tell which change caused it.
        SCOPED_TRACE(all[done].what);
        all[done].change(kept);
        for (int i = 0; i < all[done].frames; ++i) kept.s.frame();
        // A new screen in the same state: every change so far, then frames to settle.
        auto fresh = std::make_unique<Batched>();
        // Replays from the start: for the third step, with done = 2, the fresh screen gets steps
        // 0, 1 and 2 before its first frame.
        for (size_t i = 0; i <= done; ++i) all[i].change(*fresh);
        // Two frames, because the slowest steps, destroying and resizing the screen, need two to
        // show.
        fresh->s.frame();
        fresh->s.frame();
        expectSameList(kept, *fresh);
        // Later steps build on this state, so going on would only repeat the same difference.
        if (HasFatalFailure()) return;
        // The next frame, unchanged, keeps the list.
        kept.s.frame();
        // The fresh screen has not moved on, so its list still serves as the reference for the
        // idle frame.
        expectSameList(kept, *fresh);
        if (HasFatalFailure()) return;
    }
}

TEST(Batching, AListBuiltAfterFramesWithoutDrawingHasEveryChangeOfThem) {
    Batched kept;
    // With the drawer detached, the list is built only where build() is called by hand.
    kept.batcher.detach();
    kept.s.frame();
    engine::DrawList list;
    // This first list is the one that goes stale; without it the later build would start from
    // nothing and prove little.
    kept.batcher.build(list);
    // Changes over frames that draw nothing (a headless run draws only the frame it captures).
    kept.images[0]->setColor({0, 0, 1, 1});
    // Each change gets its own frame, so remembering only the last frame's changes would lose the
    // recolouring and the tint.
    kept.s.frame();
    kept.images[2]->setTint({0.5f, 0.5f, 0.5f, 1});
    kept.s.frame();
    kept.group->alpha = 0.5f;
    kept.s.frame();
    kept.batcher.build(list);

    Batched fresh;
    fresh.images[0]->setColor({0, 0, 1, 1});
    fresh.images[2]->setTint({0.5f, 0.5f, 0.5f, 1});
    fresh.group->alpha = 0.5f;
    fresh.s.frame();
    fresh.s.frame();
    // Reads the batcher's lastFrame(), which the by-hand build must have brought up to date; the
    // local list is not looked at.
    expectSameList(kept, fresh);
}
