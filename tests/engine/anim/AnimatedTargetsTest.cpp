// Clips driving what other subsystems own: a renderer's material properties (into each
// renderer's own copy, never the shared asset) and the elements of colour and vector fields, such
// as a graphic's alpha.
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/AnimationClip.h"
#include "engine/base/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Plays clips parsed from JSON on renderers and graphics, and checks the values that land in
// materials, blend shapes and colours. Scene holds the engine and registers the render and UI
// types before a test adds objects. One test plays through Animation components; the others use an
// AnimationBinding, which is bound to a root, makes a pose, samples the clip into it and applies
// it, in that order. Channels that match no float are expected in the log while the valid ones
// beside them still move.
struct Scene {
    Engine engine;
    Scene() {
        registerRenderTypes();
        registerUiTypes();
    }
    GameObject* add(const char* name) { return GameObject::create(engine.scene(), name); }
};

// Samples `clip` on `root` at playing time `t` and writes the pose.
void pose(GameObject& root, const AnimationClip& clip, float t) {
    // Binding anew on every call keeps the calls independent, and a clip's unmatched channels are
    // looked up again each time.
    AnimationBinding binding;
    binding.bind(root, {&clip});
    Pose p = binding.makePose();
    // The 0 stands for the only clip bound above. A playing time equal to the clip's length has to
    // stay at the end instead of wrapping to 0, as the t = 2 case of the graphics test shows.
    binding.sample(0, clip.wrapTime(t), p);
    binding.apply(p);
}

std::shared_ptr<AnimationClip> clipFromJson(const char* json) {
    std::string error;
    auto clip = AnimationClip::fromJson(json, "glow", error);
    // A non-fatal check, since gtest's ASSERT macros need a function that returns void; the
    // parser's message becomes the failure text.
    EXPECT_TRUE(clip) << error;
    return clip;
}

TEST(AnimatedTargets, MaterialPropertiesAnimateEachRenderersOwnCopy) {
    Scene s;
    auto shared = std::make_shared<Material>("Standard");
    shared->setFloat("_Rimpower", 2);
    shared->setColor("_Color", {1, 0.5f, 0.25f, 1});
    shared->setVector("_Wind", {0, 0, 0, 0});
    auto clip = clipFromJson(R"({"curves": [
        {"path": "Body", "component": "MeshRenderer", "field": "material._Rimpower", "keys": [[0, 2], [1, 6]]},
        {"path": "Body", "component": "MeshRenderer", "field": "material._Color.a", "keys": [[0, 1], [1, 0]]},
        {"path": "Body", "component": "MeshRenderer", "field": "material._Wind.y", "keys": [[0, 0], [1, 3]]}
    ]})");
    // Two units whose bodies share the material asset play the clip, the second half a second later.
    struct Unit {
        MeshRenderer* body;
        Animation* animation;
    };
    std::vector<Unit> units;
    for (const char* name : {"First", "Second"}) {
        GameObject* unit = s.add(name);
        // Both units have a child of this name, so the clip's path "Body" finds a different
        // renderer under each root.
        GameObject* body = s.add("Body");
        body->transform()->setParent(unit->transform(), false);
        auto* renderer = body->addComponent<MeshRenderer>();
        renderer->setSharedMaterial(shared);
        auto* animation = unit->addComponent<Animation>();
        animation->addClip(clip);
        units.push_back({renderer, animation});
    }
    units[0].animation->play("glow");
    // The head start of the first unit: it stands at 0.5 when the second begins at 0.
    units[0].animation->advanceAnimation(0.5f);
    units[1].animation->play("glow");
    struct Values {
        float rim, alpha, wind;
    };
    struct Case {
        float time;  // the first unit's
        Values first, second;
    };
    // At 0.5 the first unit is half-way: rim 2 to 6 gives 4, alpha 1 to 0 gives 0.5, wind 0 to 3
    // gives 1.5. The second is still at its first keys. At time 1 the second has reached those
    // same half-way values.
    const Case cases[] = {{0.5f, {4, 0.5f, 1.5f}, {2, 1, 0}}, {1, {6, 0, 3}, {4, 0.5f, 1.5f}}};
    float played = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "t " << c.time);
        // The step is the time since the previous case: 0 for the first case, 0.5 for the second.
        units[0].animation->advanceAnimation(c.time - played);
        units[1].animation->advanceAnimation(c.time - played);
        played = c.time;
        std::shared_ptr<Material> first = units[0].body->material(), second = units[1].body->material();
        EXPECT_NE(first, shared);
        // With one copy between them, the second unit's pose would overwrite the first's, and the
        // differing values below could not both hold.
        EXPECT_NE(first, second);
        EXPECT_FLOAT_EQ(first->getFloat("_Rimpower"), c.first.rim);
        // Only alpha has a curve; red, green and blue must come through from the shared asset into
        // the copy.
        EXPECT_EQ(first->getColor("_Color"), (Color{1, 0.5f, 0.25f, c.first.alpha}));
        EXPECT_EQ(first->getVector("_Wind"), (Vector4{0, c.first.wind, 0, 0}));
        EXPECT_FLOAT_EQ(second->getFloat("_Rimpower"), c.second.rim);
        EXPECT_EQ(second->getColor("_Color"), (Color{1, 0.5f, 0.25f, c.second.alpha}));
        EXPECT_EQ(second->getVector("_Wind"), (Vector4{0, c.second.wind, 0, 0}));
    }
    // The asset the two share is as it was loaded.
    EXPECT_FLOAT_EQ(shared->getFloat("_Rimpower"), 2);
    EXPECT_EQ(shared->getColor("_Color"), (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(shared->getVector("_Wind"), (Vector4{}));
}

TEST(AnimatedTargets, MaterialChannelsBesideBlendShapesAndWhatIsNoChannel) {
    Scene s;
    GameObject* face = s.add("Face");
    auto* skin = face->addComponent<SkinnedMeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices({{0, 0, 0}});
    // The shape has one offset for the mesh's one vertex. The check is fatal because the weight at
    // index 0 is read later.
    ASSERT_TRUE(mesh->addBlendShape(BlendShape{"Smile", {{0, 1, 0}}, {}}));
    skin->setSharedMesh(mesh);
    auto material = std::make_shared<Material>();  // "_Color" unset: white
    skin->setSharedMaterial(material);

    // The curves name no path, so they act on the root itself. A key of four numbers is time,
    // value and the two tangents; slopes of 1 and -1 make these curves straight lines. The last
    // three name an absent property, an element that colours lack, and a colour with no element
    // chosen.
    auto clip = clipFromJson(R"({"curves": [
        {"component": "SkinnedMeshRenderer", "field": "blendShape.Smile", "keys": [[0, 0, 1, 1], [1, 1, 1, 1]]},
        {"component": "SkinnedMeshRenderer", "field": "material._Color.g", "keys": [[0, 1, -1, -1], [1, 0, -1, -1]]},
        {"component": "SkinnedMeshRenderer", "field": "material._Missing", "keys": [[0, 1]]},
        {"component": "SkinnedMeshRenderer", "field": "material._Color.q", "keys": [[0, 1]]},
        {"component": "SkinnedMeshRenderer", "field": "material._Color", "keys": [[0, 1]]}
    ]})");
    // The capture has to exist before pose() runs, as the messages about unmatched channels are
    // written during that call.
    LogCapture log;
    pose(*face, *clip, 0.25f);
    EXPECT_FLOAT_EQ(skin->blendShapeWeight(0), 0.25f);
    // Green falls from 1 to 0 in a second, so 0.25 gives 0.75. The other elements keep the white
    // that an unset "_Color" stands for, which is why this channel binds while "_Missing" does
    // not.
    EXPECT_EQ(skin->material()->getColor("_Color"), (Color{1, 0.75f, 1, 1}));
    // The colour was written to the renderer's copy; the asset has not even gained the property.
    EXPECT_FALSE(material->hasProperty("_Color"));
    // The trailing " at" closes the field name, so the message for "_Color.q" cannot pass for the
    // one about "_Color".
    for (const char* missing : {"material._Missing at", "material._Color.q at", "material._Color at"}) {
        SCOPED_TRACE(missing);
        EXPECT_TRUE(log.containsSubstring(std::string("no float field SkinnedMeshRenderer.") + missing));
    }
}

TEST(AnimatedTargets, AGraphicsAlphaAndOtherColourAndVectorElements) {
    Scene s;
    GameObject* panel = s.add("Panel");
    GameObject* label = s.add("Label");
    label->transform()->setParent(panel->transform(), false);
    Image* image = panel->addComponent<Image>();
    // Green and blue have no curve and must stay 0.4 and 0.6; the red of 0.2 is replaced by the
    // curve's 0 at the first sample.
    image->setColor({0.2f, 0.4f, 0.6f, 1});
    Text* text = label->addComponent<Text>();
    text->setColor({1, 1, 1, 0});

    auto clip = clipFromJson(R"({"curves": [
        {"component": "Image", "field": "color.a", "keys": [[0, 1, -0.5, -0.5], [2, 0, -0.5, -0.5]]},
        {"component": "Image", "field": "color.r", "keys": [[0, 0, 0.5, 0.5], [2, 1, 0.5, 0.5]]},
        {"path": "Label", "component": "Text", "field": "color.a", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
        {"component": "Image", "field": "color.x", "keys": [[0, 1]]},
        {"component": "Image", "field": "raycastTarget.a", "keys": [[0, 1]]}
    ]})");
    struct Case {
        float time, imageAlpha, imageRed, textAlpha;
    };
    // The image's keys have the tangents of straight lines; the text's are flat, 0.5 half-way.
    const Case cases[] = {{0, 1, 0, 0}, {0.5f, 0.75f, 0.25f, 0.5f}, {1, 0.5f, 0.5f, 1}, {2, 0, 1, 1}};
    LogCapture log;
    // At 0.5 the image's alpha is 1 - 0.5 * 0.5 = 0.75 and its red 0.25. The text's last key is at
    // 1, so at 2 it holds that key's value.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "t " << c.time);
        pose(*panel, *clip, c.time);
        EXPECT_EQ(image->color(), (Color{c.imageRed, 0.4f, 0.6f, c.imageAlpha}));
        EXPECT_EQ(text->color(), (Color{1, 1, 1, c.textAlpha}));
    }
    EXPECT_TRUE(log.containsSubstring("no float field Image.color.x"));
    EXPECT_TRUE(log.containsSubstring("no float field Image.raycastTarget.a"));
}

TEST(AnimatedTargets, AFrameOfMaterialAndColourChannelsAllocatesNothing) {
    Scene s;
    GameObject* body = s.add("Body");
    auto material = std::make_shared<Material>();
    // With a name this long, building a std::string from it during a frame would need the heap and
    // show up in the count.
    material->setFloat("_RimPowerAtTheEdges", 1);  // longer than a short string holds in place
    body->addComponent<MeshRenderer>()->setSharedMaterial(material);
    Image* image = body->addComponent<Image>();
    auto clip = clipFromJson(R"({"curves": [
        {"component": "MeshRenderer", "field": "material._RimPowerAtTheEdges", "keys": [[0, 1], [1, 5]]},
        {"component": "MeshRenderer", "field": "material._Color.b", "keys": [[0, 1], [1, 0]]},
        {"component": "Image", "field": "color.a", "keys": [[0, 1], [1, 0]]}
    ]})");
    AnimationBinding binding;
    binding.bind(*body, {clip.get()});
    Pose p = binding.makePose();
    binding.sample(0, 0.1f, p);
    binding.apply(p);  // the first write makes the renderer's own material
    // Counting starts after one full sample and apply, so one-time work such as making the
    // material copy is left out. The loop reuses the same binding and pose.
    allocationcounter::start();
    for (float t : {0.2f, 0.4f, 0.6f}) {
        binding.sample(0, t, p);
        binding.apply(p);
    }
    EXPECT_EQ(allocationcounter::stop(), 0u);
    // Shows that the counted frames did write: an apply that did nothing would allocate nothing
    // too.
    EXPECT_LT(image->color().a, 1);
}

}  // namespace
}  // namespace engine
