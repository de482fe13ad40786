// Cameras, lights, render textures, the scene's lighting and the sorting layers from scripts:
// each family's settings and conversions, the camera callbacks, and the errors scripts get.
#include "RenderLuaFixture.h"

#include "engine/lua/ScriptErrors.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"

namespace rendertest {
namespace {

using engine::Camera;

// Checks rendering settings from both sides: scripts set them through the bindings, and the tests
// read them back in Lua and from the C++ objects. The camera tests share one camera, which scripts
// know as a global and C++ as a pointer to the same component; the later tests build their own
// objects on the base fixture. Camera callbacks, the script error listener and the scene's
// lighting are not owned by an object of the test, so the tests that change them also remove or
// restore them.
class CameraLuaTest : public RenderLuaTest {
protected:
    CameraLuaTest() {
        run(R"(
            cameraObject = Engine.GameObject.New("Eye")
            camera = cameraObject:addComponent("Camera")
        )");
        camera_ = engine_.scene().find("Eye")->getComponent<Camera>();
    }
    Camera* camera_ = nullptr;
};

TEST_F(CameraLuaTest, SettingsReadBackAsSet) {
    ASSERT_NE(camera_, nullptr);
    struct Case {
        const char* property;
        const char* value;
    };
    const Case cases[] = {
        {"clearFlags", "Engine.CameraClearFlags.SolidColor"},
        {"backgroundColor", "Color.New(0.25, 0.5, 0.75, 1)"},
        {"orthographic", "true"},
        {"orthographicSize", "3.5"},
        {"fieldOfView", "45"},
        {"nearClipPlane", "0.5"},
        {"farClipPlane", "250"},
        {"cullingMask", "5"},
        {"depth", "-2"},
        {"rect", "Rect.New(0, 0, 0.5, 0.5)"},
    };
    for (const Case& c : cases) {
        // The same text is used to assign and to compare. The numbers are ones a float holds
        // exactly, so the comparison needs no tolerance, and colours and rectangles have to
        // compare by value.
        run(std::string("camera.") + c.property + " = " + c.value);
        EXPECT_TRUE(eval<bool>(std::string("camera.") + c.property + " == " + c.value)) << c.property;
    }
    // Reading from the component proves that the values arrived there and were not merely kept on
    // the Lua side.
    EXPECT_EQ(camera_->clearFlags(), engine::CameraClearFlags::SolidColor);
    EXPECT_FLOAT_EQ(camera_->fieldOfView(), 45.0f);
    EXPECT_FLOAT_EQ(eval<float>("camera.pixelRect.width"), 400.0f);  // half the 800-pixel screen
    // Half the width over half the height, 400 / 300, keeps the screen's own ratio.
    EXPECT_FLOAT_EQ(eval<float>("camera.aspect"), 4.0f / 3.0f);
}

TEST_F(CameraLuaTest, ConversionsAndRaysMatchTheCamera) {
    run("camera.transform.position = Vector3.New(1, 2, -10)");
    // A point straight ahead lands on the screen's centre, its distance in z, and back.
    run("p = camera:worldToScreenPoint(Vector3.New(1, 2, 0))");
    EXPECT_NEAR(eval<float>("p.x"), 400.0f, 1e-3f);
    EXPECT_NEAR(eval<float>("p.y"), 300.0f, 1e-3f);
    EXPECT_NEAR(eval<float>("p.z"), 10.0f, 1e-3f);
    // The z given here is the distance ahead of the camera. On an 800 by 600 screen the point
    // (600, 450) lies at 0.75 of both sides, which the viewport check below confirms for y.
    run("w = camera:screenToWorldPoint(Vector3.New(600, 450, 10))");
    EXPECT_NEAR(eval<float>("camera:worldToScreenPoint(w).x"), 600.0f, 1e-2f);
    EXPECT_NEAR(eval<float>("camera:worldToViewportPoint(w).y"), 0.75f, 1e-4f);
    // Four units ahead of a camera at z = -10 is -6.
    EXPECT_NEAR(eval<float>("camera:viewportToWorldPoint(Vector3.New(0.5, 0.5, 4)).z"), -6.0f, 1e-3f);

    run("ray = camera:screenPointToRay(Vector3.New(400, 300, 0))");
    EXPECT_NEAR(eval<float>("ray.direction.z"), 1.0f, 1e-4f);
    // The ray starts on the near plane, not at the camera: -10 + near + 10 leaves just the near
    // distance.
    EXPECT_NEAR(eval<float>("ray:getPoint(10).z"), camera_->nearClipPlane(), 1e-3f);
    EXPECT_NEAR(eval<float>("camera:viewportPointToRay(Vector3.New(0.5, 0.5, 0)).origin.y"), 2.0f, 1e-4f);
    // The constructor scales the direction to unit length: (0, 3, 4) has length 5, so y becomes 3
    // / 5.
    EXPECT_NEAR(eval<float>("Engine.Ray.New(Vector3.New(0, 0, 0), Vector3.New(0, 3, 4)).direction.y"), 0.6f, 1e-5f);
}

TEST_F(CameraLuaTest, TheMainCameraAndAllCamerasInDepthOrder) {
    // A camera alone is not enough to be the main one; the tag set below makes it so.
    EXPECT_TRUE(eval<bool>("Engine.Camera.main == nil"));
    run(R"(
        cameraObject.tag = "MainCamera"
        other = Engine.GameObject.New("Other"):addComponent("Camera")
        other.depth = -1
    )");
    // Cameras are listed as they are enabled: the new one becomes enabled before the first frame.
    engine_.runFrame(0.02f);
    EXPECT_TRUE(eval<bool>("Engine.Camera.main == camera"));
    EXPECT_EQ(eval<int>("Engine.Camera.allCamerasCount"), 2);
    // The lowest depth comes first, so the camera added last but given depth -1 is ahead of the
    // older one.
    EXPECT_TRUE(eval<bool>("Engine.Camera.allCameras[1] == other and Engine.Camera.allCameras[2] == camera"));
}

TEST_F(CameraLuaTest, CallbacksRunAtTheirMomentUntilRemoved) {
    run(R"(
        calls = {}
        preCull = Engine.Camera.addCallback(Engine.Camera.PreCull, function(c) calls[#calls + 1] = "cull " .. c.name end)
        postRender = Engine.Camera.addCallback(Engine.Camera.PostRender, function(c) calls[#calls + 1] = "after " .. c.name end)
    )");
    camera_->runCallbacks(Camera::Moment::PreCull);
    // Nothing is registered for this moment, so it must leave no entry between the other two.
    camera_->runCallbacks(Camera::Moment::PreRender);
    camera_->runCallbacks(Camera::Moment::PostRender);
    EXPECT_EQ(eval<std::string>("table.concat(calls, ', ')"), "cull Eye, after Eye");

    EXPECT_TRUE(eval<bool>("Engine.Camera.removeCallback(preCull)"));
    // The second removal of the same id reports false instead of raising an error.
    EXPECT_FALSE(eval<bool>("Engine.Camera.removeCallback(preCull)"));
    camera_->runCallbacks(Camera::Moment::PreCull);
    camera_->runCallbacks(Camera::Moment::PostRender);
    // The list grows by one entry only: the removed callback stays silent and the remaining one
    // runs again.
    EXPECT_EQ(eval<std::string>("table.concat(calls, ', ')"), "cull Eye, after Eye, after Eye");

    // A callback added in C++ is not the scripts' to remove.
    bool ran = false;
    // The lambda holds a reference to a local variable, so it has to be removed before the test
    // returns.
    const int native = Camera::addCallback(Camera::Moment::PreRender, [&](Camera&) { ran = true; });
    EXPECT_FALSE(eval<bool>("Engine.Camera.removeCallback(" + std::to_string(native) + ")"));
    // Running the moment once more shows that the refused removal left the callback in place.
    camera_->runCallbacks(Camera::Moment::PreRender);
    EXPECT_TRUE(ran);
    Camera::removeCallback(native);
    // Callbacks are registered with the class and not with this camera, so the script's last one
    // is taken out too.
    run("Engine.Camera.removeCallback(postRender)");
}

TEST_F(CameraLuaTest, AFailingCallbackIsLoggedAndCountedAndTheOthersStillRun) {
    int noticed = 0;
    // The listener also refers to a local, and is cleared right after the callbacks have run.
    engine::ScriptErrors::setListener([&] { ++noticed; });
    // The failing callback is added first, so the flag set by the second proves that the run
    // continues past an error.
    run(R"(
        ran = false
        failing = Engine.Camera.addCallback(Engine.Camera.PreRender, function() error("no sky today") end)
        after = Engine.Camera.addCallback(Engine.Camera.PreRender, function() ran = true end)
    )");
    camera_->runCallbacks(Camera::Moment::PreRender);
    engine::ScriptErrors::setListener(nullptr);
    EXPECT_EQ(noticed, 1);
    EXPECT_TRUE(log_.containsSubstring("no sky today"));
    EXPECT_TRUE(eval<bool>("ran"));
    run("Engine.Camera.removeCallback(failing) Engine.Camera.removeCallback(after)");
}

TEST_F(CameraLuaTest, BadSettingsAndCallbacksAreScriptErrors) {
    // Each pair is a chunk and text expected in its error. A ray with a zero direction is refused
    // since it has no unit length form.
    expectErrors({
        {"camera.clearFlags = 9", "Camera.clearFlags: no camera clear flags 9"},
        {"Engine.Camera.addCallback(7, function() end)", "no camera callback moment 7"},
        {"Engine.Camera.addCallback(Engine.Camera.PreCull, nil)", "a function is required"},
        {"camera:worldToScreenPoint('ahead')", "Vector3 expected"},
        {"Engine.Ray.New(Vector3.New(0, 0, 0), Vector3.New(0, 0, 0))", "a direction is required"},
    });
}

TEST_F(RenderLuaTest, LightsFromScripts) {
    run(R"(
        light = Engine.GameObject.New("Sun"):addComponent("Light")
        light.type = Engine.LightType.Directional
        light.color = Color.New(1, 0.5, 0, 1)
        light.intensity = 2
        light.range = 12
        light.spotAngle = 200
        light.cullingMask = 1
    )");
    // Scripts see enum values as plain numbers, so these checks pin the numbers themselves.
    EXPECT_EQ(eval<int>("light.type"), static_cast<int>(engine::LightType::Directional));
    EXPECT_TRUE(eval<bool>("light.color == Color.New(1, 0.5, 0, 1)"));
    EXPECT_FLOAT_EQ(eval<float>("light.intensity"), 2.0f);
    EXPECT_FLOAT_EQ(eval<float>("light.range"), 12.0f);
    EXPECT_FLOAT_EQ(eval<float>("light.spotAngle"), 179.0f);  // kept within a cone
    EXPECT_EQ(eval<int>("light.cullingMask"), 1);
    EXPECT_EQ(eval<int>("Engine.LightType.Spot"), 0);
    EXPECT_EQ(eval<int>("Engine.LightType.Point"), 2);
    expectErrors({{"light.type = 3", "Light.type: no light type 3"}, {"light.intensity = 'bright'", "number expected"}});
}

TEST_F(RenderLuaTest, RenderTexturesAsCameraTargets) {
    // The width is changed after the texture became the target, and the camera's target size must
    // follow it: 64 by the unchanged 128.
    run(R"(
        target = Engine.RenderTexture.New(256, 128, 16)
        cam = Engine.GameObject.New("Mirror"):addComponent("Camera")
        cam.targetTexture = target
        target.width = 64
    )");
    EXPECT_EQ(eval<int>("target.depth"), 16);
    // Without a third argument the depth is 24 bits.
    EXPECT_EQ(eval<int>("Engine.RenderTexture.New(8, 8).depth"), 24);
    EXPECT_TRUE(eval<bool>("cam.targetTexture == target"));
    EXPECT_FLOAT_EQ(eval<float>("cam.targetSize.x"), 64.0f);
    EXPECT_FLOAT_EQ(eval<float>("cam.targetSize.y"), 128.0f);
    run("cam.targetTexture = nil");
    EXPECT_TRUE(eval<bool>("cam.targetTexture == nil"));
    // The sizes fall on either side of the limits, 0 below and 9000 above, and 32 is not among the
    // depths allowed. Setting a property applies the same size limits as the constructor.
    expectErrors({
        {"Engine.RenderTexture.New(0, 8)", "a size of 1..8192 on each side is required"},
        {"Engine.RenderTexture.New(8, 9000)", "a size of 1..8192 on each side is required"},
        {"Engine.RenderTexture.New(8, 8, 32)", "a depth of 0, 16 or 24 bits is required"},
        {"target.height = -1", "RenderTexture.height: a size of 1..8192"},
    });
}

TEST_F(RenderLuaTest, TheScenesLightingAndLightmaps) {
    // Copies, not references: the script changes the current settings in place, and the copies are
    // written back at the end.
    engine::RenderSettings saved = engine::RenderSettings::current();
    engine::LightmapSettings savedMaps = engine::LightmapSettings::current();
    run(R"(
        local S = Engine.RenderSettings
        S.ambientLight = Color.New(0.1, 0.2, 0.3, 1)
        S.fog = true
        S.fogMode = Engine.FogMode.ExponentialSquared
        S.fogColor = Color.New(1, 1, 1, 1)
        S.fogDensity = 0.05
        S.fogStartDistance = 5
        S.fogEndDistance = 50

        local map = Engine.LightmapData.New()
        map.lightmapColor = Engine.Texture2D.New(4, 4)
        Engine.LightmapSettings.lightmaps = {map, Engine.LightmapData.New()}
        Engine.LightmapSettings.lightmapsMode = Engine.LightmapsMode.NonDirectional
    )");
    const engine::RenderSettings& s = engine::RenderSettings::current();
    EXPECT_FLOAT_EQ(s.ambientLight.b, 0.3f);
    EXPECT_TRUE(s.fog);
    EXPECT_EQ(s.fogMode, engine::FogMode::ExponentialSquared);
    EXPECT_FLOAT_EQ(s.fogDensity, 0.05f);
    EXPECT_FLOAT_EQ(s.fogEndDistance, 50.0f);
    EXPECT_TRUE(eval<bool>("Engine.RenderSettings.fog and Engine.RenderSettings.fogStartDistance == 5"));

    // A reference into the live settings, so it is read before the saved maps replace them. Entry
    // 0 here is entry 1 in Lua.
    const auto& maps = engine::LightmapSettings::current().lightmaps;
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].lightmapColor->width(), 4);
    // A record without a texture is kept as an entry with a null colour map, so the list's length
    // and indices stay as the script gave them.
    EXPECT_EQ(maps[1].lightmapColor, nullptr);
    EXPECT_EQ(eval<int>("#Engine.LightmapSettings.lightmaps"), 2);
    EXPECT_EQ(eval<int>("Engine.LightmapSettings.lightmaps[1].lightmapColor.height"), 4);
    EXPECT_TRUE(eval<bool>("Engine.LightmapSettings.lightmaps[2].lightmapDir == nil"));

    // The last case shows that the elements of the list are checked as well: numbers are not
    // lightmap records.
    expectErrors({
        {"Engine.RenderSettings.fogMode = 0", "no fog mode 0"},
        {"Engine.LightmapSettings.lightmapsMode = 4", "no lightmaps mode 4"},
        {"Engine.LightmapSettings.lightmaps = {1, 2}", "LightmapData"},
    });
    engine::RenderSettings::current() = saved;
    engine::LightmapSettings::current() = savedMaps;
}

TEST_F(RenderLuaTest, SortingLayersByNameAndId) {
    // An id and a place in the drawing order are different things: Terrain has id 1 but value 0,
    // and Default has id 0 but value 1.
    EXPECT_EQ(eval<int>("Engine.SortingLayer.NameToID('Terrain')"), 1);
    EXPECT_EQ(eval<std::string>("Engine.SortingLayer.IDToName(0)"), "Default");
    // Unknown names and ids give -1 and an empty string, not an error.
    EXPECT_EQ(eval<int>("Engine.SortingLayer.NameToID('Sky')"), -1);
    EXPECT_EQ(eval<std::string>("Engine.SortingLayer.IDToName(99)"), "");
    // In drawing order: the terrain under everything else.
    EXPECT_EQ(eval<std::string>("Engine.SortingLayer.layers[1].name"), "Terrain");
    EXPECT_EQ(eval<int>("Engine.SortingLayer.layers[2].id"), 0);
    EXPECT_EQ(eval<int>("Engine.SortingLayer.layers[2].value"), 1);
    EXPECT_EQ(eval<int>("Engine.SortingLayer.GetLayerValueFromID(1)"), 0);
}

}  // namespace
}  // namespace rendertest
