// The bundle loaders of clips and controllers, and the template fields that find them by name.
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationAssets.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engine {
namespace {

// Loaders are looked up by entry name and driven with literal JSON, then template fields are set
// through the component registry as a template would set them, and the components are checked for
// what arrived. A loader reports bad input by throwing, while a field setter logs an error. Types
// must be registered before a loader or a component type is looked up, so the tests start with
// that call. The finders that turn names into clips and controllers are shared state, so the test
// that replaces them puts the old ones back.
TEST(AnimationAssets, LoadsClipsAndControllersAndRefusesMalformedOnesWithTheReason) {
    registerAnimationTypes();
    const AssetLoader* clips = AssetLoaders::forEntry("hero/Walk.anim");
    const AssetLoader* controllers = AssetLoaders::forEntry("hero/Hero.controller");
    ASSERT_TRUE(clips && controllers);
    EXPECT_EQ(clips->typeName, "AnimationClip");
    EXPECT_EQ(controllers->typeName, "AnimatorController");
    const AssetSource alone{"hero/Walk.anim", {}};  // these loaders read no other entry
    auto clip = std::dynamic_pointer_cast<AnimationClip>(
        clips->factory("Walk", R"({"curves": [{"property": "localPosition.x", "keys": [[0, 0], [2, 1]]}]})", alone));
    // The cast gives null if the factory made another kind of asset, so this assertion covers the
    // type as well as the load.
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Walk");
    // No length is given in the JSON, so it comes from the last key, at time 2.
    EXPECT_EQ(clip->length(), 2);
    try {
        clips->factory("Walk", R"({"curves": [{"property": "localPosition.x", "keys": [[0, 0], [2)", alone);
        // Reached only when the factory returns instead of throwing; without this line a loader
        // that accepted the text would pass unnoticed.
        ADD_FAILURE() << "a truncated clip loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "not an animation clip: not JSON");
    }
    try {
        controllers->factory("Hero", R"({"layers": []})", alone);
        ADD_FAILURE() << "a controller without layers loaded";
    } catch (const std::runtime_error& e) {
        // The message has two parts: a prefix naming the kind of asset, then the parser's own
        // reason.
        EXPECT_STREQ(e.what(), "not an animator controller: the controller has no layers");
    }
}

// Follows one name through two lookups: the controller field finds "Hero", and that controller's
// state then finds its clip "Walk".
TEST(AnimationAssets, TemplateFieldsFindControllersAndClipsByName) {
    registerAnimationTypes();
    auto walk = std::make_shared<AnimationClip>("Walk");
    walk->addCurve("", AnimatedProperty::PositionX, AnimationCurve::constant(3));
    auto controller = std::make_shared<AnimatorController>("Hero");
    // The state carries the clip's name but a null clip pointer, so the clip can only come from
    // the finder.
    controller->layers.emplace_back().states.push_back(AnimatorState{"Walk", stringToHash("Walk"), "Walk", nullptr, 1, {}, {}});
    auto savedClips = AnimationAssets::clipFinder();
    auto savedControllers = AnimationAssets::controllerFinder();
    // The finders capture the locals by reference and give null for other names, which is how a
    // missing asset looks to the fields.
    AnimationAssets::clipFinder() = [&](const std::string& name) { return name == "Walk" ? walk : nullptr; };
    AnimationAssets::controllerFinder() = [&](const std::string& name) { return name == "Hero" ? controller : nullptr; };

    Engine engine;
    GameObject* object = GameObject::create(engine.scene(), "Hero");
    const ComponentType* animatorType = ComponentRegistry::instance().find("Animator");
    const ComponentType* animationType = ComponentRegistry::instance().find("Animation");
    ASSERT_TRUE(animatorType && animationType);
    auto* animator = object->addComponent<Animator>();
    EXPECT_TRUE(animatorType->field("controller")->set(*animator, FieldValue(std::string("Hero"))));
    EXPECT_EQ(animator->controller(), controller);
    EXPECT_EQ(animator->currentClipInfo(0).at(0).clip, walk) << "the state's clip found by name";
    animator->advanceAnimation(0.1f);
    // The curve holds x at 3, so whatever the step's length, an x of 3 shows that the found clip
    // is bound and played.
    EXPECT_FLOAT_EQ(object->transform()->localPosition().x, 3);

    LogCapture log;
    auto* animation = object->addComponent<Animation>();
    // One known and one unknown name in the same list: the known clip is kept and becomes the
    // default, the unknown one is logged and left out, so the count is 1.
    EXPECT_TRUE(animationType->field("clips")->set(*animation, FieldValue(FieldList{std::string("Walk"), std::string("Run")})));
    EXPECT_EQ(animation->clip, walk);
    EXPECT_EQ(animation->clipCount(), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Animation: no animation clip \"Run\""));
    // An unknown controller name still counts as a set field, but it clears the controller that
    // was there and does not keep "Hero".
    EXPECT_TRUE(animatorType->field("controller")->set(*animator, FieldValue(std::string("Villain"))));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Animator: no animator controller \"Villain\""));
    EXPECT_FALSE(animator->controller());

    AnimationAssets::clipFinder() = savedClips;
    AnimationAssets::controllerFinder() = savedControllers;
}

TEST(AnimationAssets, TemplateEnumerationFieldsRefuseNumbersOutsideThem) {
    registerAnimationTypes();
    Engine engine;
    GameObject* object = GameObject::create(engine.scene(), "Hero");
    auto* animator = object->addComponent<Animator>();
    auto* animation = object->addComponent<Animation>();
    // The clip is added before the wrap mode is set, so its state already exists and the setter
    // has to reach it too.
    animation->addClip(std::make_shared<AnimationClip>("Walk"));
    const FieldInfo* updateMode = ComponentRegistry::instance().find("Animator")->field("updateMode");
    const FieldInfo* wrapMode = ComponentRegistry::instance().find("Animation")->field("wrapMode");
    ASSERT_TRUE(updateMode && wrapMode);
    EXPECT_TRUE(updateMode->set(*animator, FieldValue(2)));
    EXPECT_TRUE(wrapMode->set(*animation, FieldValue(1)));
    EXPECT_EQ(animator->updateMode, AnimatorUpdateMode::AnimatePhysics);
    EXPECT_EQ(animation->wrapMode(), AnimationWrapMode::Loop);
    // The getter hands the enumeration back as a plain int, the same form the setter takes.
    EXPECT_EQ(*wrapMode->get(*animation).get<int>(), 1);
    EXPECT_EQ(animation->state("Walk")->wrapMode, AnimationWrapMode::Loop) << "a clip the template gave before";

    LogCapture log;
    // Both numbers fall just outside or below their ranges, 7 above 0 to 2 and -1 under 0 to 3.
    // The values set before must survive, and the log must name the field, the number and the
    // range.
    updateMode->set(*animator, FieldValue(7));
    wrapMode->set(*animation, FieldValue(-1));
    EXPECT_EQ(animator->updateMode, AnimatorUpdateMode::AnimatePhysics);
    EXPECT_EQ(animation->wrapMode(), AnimationWrapMode::Loop);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Animator updateMode: 7 is not one of 0 to 2"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Animation wrapMode: -1 is not one of 0 to 3"));
}

}  // namespace
}  // namespace engine
