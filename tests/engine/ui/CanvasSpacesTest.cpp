// Canvases drawn inside the scene: in a camera's space and in the world, drawn by the GL renderer
// where they should be, hidden by opaque meshes in front of them, and hit through camera rays.
#include "engine/ui/UiFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/ui/CanvasBatcher.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <stdexcept>

using namespace engine;
using uitest::Screen;

namespace {

constexpr int kSize = 64;
const Color32 kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

::testing::AssertionResult near(Color32 actual, Color32 expected) {
    for (int ch = 0; ch < 3; ++ch)
        if (std::abs((&actual.r)[ch] - (&expected.r)[ch]) > 3)
            return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", "
                                                 << int(actual.b) << ") is not (" << int(expected.r) << ", "
                                                 << int(expected.g) << ", " << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

// A camera at (0, 0, -5) looking down +Z over a blue clear, and the UI drawn with the scene.
struct Drawn {
    Screen s{{kSize, kSize}};
    std::unique_ptr<OffscreenDrawer> image;
    CanvasBatcher batcher{s.ui};
    Camera* camera = nullptr;
    Image* red = nullptr;
    Drawn() {
        std::string error;
        image = OffscreenDrawer::create(kSize, kSize, error);
        if (!image) throw std::runtime_error("no off-screen drawer: " + error);
        batcher.attach(*image);
        GameObject* eye = GameObject::create(s.engine.scene(), "Camera");
        eye->transform()->setPosition({0, 0, -5});
        camera = eye->addComponent<Camera>();
        camera->setClearFlags(CameraClearFlags::SolidColor);
        camera->setBackgroundColor({0, 0, 1, 1});
        // A red image over the middle of the canvas, half its width and height.
        GameObject* box = s.add("Red", {0, 0}, {0, 0});
        Screen::rect(box)->setAnchorMin({0.25f, 0.25f});
        Screen::rect(box)->setAnchorMax({0.75f, 0.75f});
        red = box->addComponent<Image>();
        red->setColor({1, 0, 0, 1});
    }
    // A green unit cube at `position`.
    GameObject* cube(Vector3 position) {
        GameObject* go = GameObject::create(s.engine.scene(), "Cube");
        go->transform()->setPosition(position);
        go->addComponent<MeshFilter>()->setSharedMesh(PrimitiveMeshes::mesh(PrimitiveType::Cube));
        auto material = std::make_shared<Material>("Unlit/Color");
        material->setColor({0, 1, 0, 1});
        go->addComponent<MeshRenderer>()->setSharedMaterial(material);
        return go;
    }
    Color32 at(int x, int y) const { return image->pixel(x, y); }
    GameObject* hit(Vector2 screen) {
        std::vector<RaycastResult> results;
        s.ui.events().raycastAll(screen, results);
        return results.empty() ? nullptr : results.front().gameObject.get();
    }
};

}  // namespace

TEST(CanvasSpaces, ACanvasInACameraSpaceCoversItsViewAndHidesBehindWhatIsCloser) {
    Drawn d;
    d.s.canvas->setRenderMode(Canvas::RenderMode::ScreenSpaceCamera);
    d.s.canvas->worldCamera = ObjectRef<Camera>(d.camera);
    d.s.canvas->setPlaneDistance(4);  // the plane at z = -1
    GameObject* behind = d.cube({0, 0, 1});  // behind the plane
    d.s.frame();
    // Laid out over the camera's pixels: the image's middle half, in front of the cube behind it.
    EXPECT_TRUE(near(d.at(kSize / 2, kSize / 2), kRed));
    EXPECT_TRUE(near(d.at(kSize / 4 + 2, kSize / 4 + 2), kRed));
    EXPECT_TRUE(near(d.at(kSize / 4 - 2, kSize / 4 - 2), kBlue));
    EXPECT_TRUE(near(d.at(2, 2), kBlue));
    EXPECT_EQ(d.hit({kSize / 2, kSize / 2}), d.red->gameObject());
    EXPECT_EQ(d.hit({3, 3}), nullptr);

    // A cube between the camera and the plane hides the canvas where it stands.
    behind->transform()->setPosition({0, 0, -2});
    d.s.frame();
    EXPECT_TRUE(near(d.at(kSize / 2, kSize / 2), kGreen));
    EXPECT_TRUE(near(d.at(kSize / 4 + 2, kSize / 4 + 2), kRed));

    // Without its camera it is over the screen again, over the cube.
    d.s.canvas->worldCamera = {};
    d.s.frame();
    EXPECT_TRUE(near(d.at(kSize / 2, kSize / 2), kRed));
}

TEST(CanvasSpaces, ACanvasInTheWorldIsPlacedByItsTransformAndDrawnByCamerasThatSeeItsLayer) {
    Drawn d;
    Canvas& canvas = *d.s.canvas;
    canvas.setRenderMode(Canvas::RenderMode::WorldSpace);
    canvas.worldCamera = ObjectRef<Camera>(d.camera);
    // Four units wide at the origin, moved right by one: its red middle spans x 0..2.
    RectTransform* rt = Screen::rect(d.s.canvasObject);
    rt->setSizeDelta({4, 4});
    rt->setLocalScale({1, 1, 1});
    rt->setPosition({1, 0, 0});
    d.s.frame();
    const Vector3 left = d.camera->worldToScreenPoint({0.2f, 0, 0}), right = d.camera->worldToScreenPoint({1.8f, 0, 0});
    const Vector3 outside = d.camera->worldToScreenPoint({-0.2f, 0, 0});
    const int y = kSize / 2;
    EXPECT_TRUE(near(d.at(static_cast<int>(left.x), y), kRed));
    EXPECT_TRUE(near(d.at(static_cast<int>(right.x), y), kRed));
    EXPECT_TRUE(near(d.at(static_cast<int>(outside.x), y), kBlue));
    EXPECT_EQ(d.hit({left.x, left.y}), d.red->gameObject());
    EXPECT_EQ(d.hit({outside.x, outside.y}), nullptr);

    // An opaque cube in front of it hides it there; behind it, not.
    GameObject* cube = d.cube({1, 0, -2});
    d.s.frame();
    EXPECT_TRUE(near(d.at(static_cast<int>(d.camera->worldToScreenPoint({1, 0, 0}).x), y), kGreen));
    cube->transform()->setPosition({1, 0, 2});
    d.s.frame();
    EXPECT_TRUE(near(d.at(static_cast<int>(d.camera->worldToScreenPoint({1, 0, 0}).x), y), kRed));

    // A camera whose culling mask leaves out the canvas's layer does not draw it.
    d.camera->setCullingMask(~(1 << d.s.canvasObject->layer()));
    d.s.frame();
    EXPECT_TRUE(near(d.at(static_cast<int>(d.camera->worldToScreenPoint({1, 0, 0}).x), y), kBlue));
    EXPECT_EQ(d.hit({left.x, left.y}), nullptr);
}

TEST(CanvasSpaces, ACanvasOverTheScreenStaysOverTheSceneAndBadSettingsAreRefused) {
    Drawn d;
    d.cube({0, 0, 0});
    d.s.frame();
    EXPECT_TRUE(near(d.at(kSize / 2, kSize / 2), kRed));
    EXPECT_TRUE(d.batcher.lastFrame().placed.empty());
    Canvas& canvas = *d.s.canvas;
    canvas.setPlaneDistance(-1);
    canvas.setPlaneDistance(std::numeric_limits<float>::infinity());
    EXPECT_EQ(canvas.planeDistance(), 100);
    canvas.setRenderMode(static_cast<Canvas::RenderMode>(7));
    EXPECT_EQ(canvas.renderMode(), Canvas::RenderMode::ScreenSpaceOverlay);
}

TEST(CanvasSpaces, TemplatesSetTheRenderModeCameraAndPlaneDistance) {
    Screen s;
    registerRenderTypes();
    auto parsed = ObjectTemplate::parse(R"({
      "name": "Hud",
      "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas", "fields": {"renderMode": 1, "worldCamera": {"ref": "Eye"},
                                                   "planeDistance": 3}}],
      "children": [{"name": "Eye", "components": [{"type": "Camera"}]}]})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    GameObject* hud = parsed.value->instantiate(s.engine.scene(), nullptr);
    auto* canvas = hud->getComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode(), Canvas::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera.get(), hud->transform()->child(0)->gameObject()->getComponent<Camera>());
    EXPECT_FLOAT_EQ(canvas->planeDistance(), 3);
}
