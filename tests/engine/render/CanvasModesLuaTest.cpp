// A canvas's render mode, camera and plane distance from scripts, and the errors scripts get.
#include "RenderLuaFixture.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTypes.h"

namespace rendertest {
namespace {

// Sets a canvas up from a script and checks the result on the component as well as in Lua. It then
// switches the mode, clears the camera and tries values the setters must refuse, ending with a
// check that the last good ones are still there.
TEST_F(RenderLuaTest, ACanvasTakesItsRenderModeCameraAndPlaneDistanceFromScripts) {
    // The UI types are registered before the script adds a Canvas by its name.
    engine::registerUiTypes();
    run(R"(
        camera = Engine.GameObject.New("Eye"):addComponent("Camera")
        canvas = Engine.GameObject.New("Canvas"):addComponent("Canvas")
        canvas.renderMode = Engine.UI.Canvas.ScreenSpaceCamera
        canvas.worldCamera = camera
        canvas.planeDistance = 5
    )");
    auto* canvas = engine_.scene().find("Canvas")->getComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode(), engine::Canvas::RenderMode::ScreenSpaceCamera);
    // The canvas must refer to the very camera the script made, so the pointers are compared.
    EXPECT_EQ(canvas->worldCamera.get(), engine_.scene().find("Eye")->getComponent<engine::Camera>());
    EXPECT_FLOAT_EQ(canvas->planeDistance(), 5);
    EXPECT_TRUE(eval<bool>("canvas.worldCamera == camera and canvas.planeDistance == 5"));
    EXPECT_TRUE(eval<bool>("canvas.renderMode == Engine.UI.Canvas.ScreenSpaceCamera"));
    run("canvas.renderMode = Engine.UI.Canvas.WorldSpace; canvas.worldCamera = nil");
    EXPECT_EQ(canvas->renderMode(), engine::Canvas::RenderMode::WorldSpace);
    EXPECT_TRUE(eval<bool>("canvas.worldCamera == nil"));

    // The modes are tried just outside both ends, -1 and 3. The distance must be above 0, so 0
    // itself is refused, and so is infinity.
    expectErrors({{"canvas.renderMode = 3", "render mode 3 is none of"},
                  {"canvas.renderMode = -1", "render mode -1 is none of"},
                  {"canvas.planeDistance = 0", "the plane distance must be a finite number above 0"},
                  {"canvas.planeDistance = 1/0", "the plane distance must be a finite number above 0"}});
    // A refused assignment changes nothing: the mode is still the one set last and the distance
    // still 5.
    EXPECT_EQ(canvas->renderMode(), engine::Canvas::RenderMode::WorldSpace);
    EXPECT_FLOAT_EQ(canvas->planeDistance(), 5);
}

}  // namespace
}  // namespace rendertest
