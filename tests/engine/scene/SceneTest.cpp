/*
 * Checks how a scene looks up objects, unloads them, destroys them and delivers messages to them
 * by name. Tests build small object trees and act on the scene directly, running a frame where
 * deferred work has to take effect. Recorder components journal their callbacks, and a LogCapture
 * collects the warnings and errors for calls that the scene refuses or cannot deliver. Journals
 * are declared before the engine because components still write to them while it is destroyed.
 */
#include "Recorder.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using engine::Engine;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::ObjectRef;
using scenetest::Journal;
using scenetest::Recorder;
using ::testing::ElementsAre;

namespace {

// A new object starts as a root and is then moved below the parent, so siblings end up in the
// order of the calls.
GameObject* child(Engine& e, const char* name, GameObject* parent) {
    GameObject* o = GameObject::create(e.scene(), name);
    o->transform()->setParent(parent->transform());
    return o;
}

TEST(Scene, FindByNameAndPathSkipsInactiveObjects) {
    Engine e;
    auto& scene = e.scene();
    GameObject* ui = GameObject::create(scene, "UI");
    GameObject* panel = child(e, "Panel", ui);
    GameObject* button = child(e, "Button", panel);
    GameObject* hiddenRoot = GameObject::create(scene, "Hidden");
    GameObject* under = child(e, "Under", hiddenRoot);
    hiddenRoot->setActive(false);

    // One query with two expected results: what find() returns, and what findIncludingInactive()
    // returns for the same text.
    struct Case {
        const char* query;
        GameObject* active;
        GameObject* any;
    };
    const Case cases[] = {
        {"UI", ui, ui},
        {"Button", button, button},            // a plain name matches at any depth
        {"UI/Panel/Button", button, button},   // a path walks from a root
        {"/UI/Panel", panel, panel},
        {"Panel/Button", nullptr, nullptr},    // ... and starts at a root
        {"Under", nullptr, under},             // below an inactive object
        {"Hidden/Under", nullptr, under},
        {"Nobody", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(scene.find(c.query), c.active);
        EXPECT_EQ(scene.findIncludingInactive(c.query), c.any);
    }
    // Button's own active flag is still on; it drops out of find() because an ancestor is
    // inactive.
    panel->setActive(false);
    EXPECT_EQ(scene.find("Button"), nullptr);
}

TEST(Scene, PersistentRootsSurviveUnloadAndOthersAreDestroyedWithTheirChildren) {
    LogCapture log;
    Journal j;
    Engine e;
    GameObject* app = GameObject::create(e.scene(), "App");
    GameObject* screen = GameObject::create(e.scene(), "Screen");
    GameObject* label = child(e, "Label", screen);
    label->addComponent<Recorder>(&j);
    e.scene().dontDestroyOnLoad(app);
    // Persistence is granted to roots only. The call on Label is refused with a log message, so
    // Label goes away with Screen below.
    e.scene().dontDestroyOnLoad(label);
    EXPECT_TRUE(log.containsSubstring("'Label' is not a root object"));
    ObjectRef<GameObject> labelRef(label);

    e.scene().unloadNonPersistent();
    EXPECT_THAT(e.scene().roots(), ElementsAre(app));
    EXPECT_FALSE(labelRef);
    // Awake and enable were delivered when the component was added. No frame has run, hence no
    // "Label.start", yet disable and destroy still come in that order.
    EXPECT_THAT(j, ElementsAre("Label.awake", "Label.onEnable", "Label.onDisable", "Label.onDestroy"));
    EXPECT_TRUE(e.scene().isPersistent(app));
    EXPECT_EQ(e.scene().find("Screen"), nullptr);
}

TEST(Scene, DeferredDestroyTakesEffectAtTheEndOfTheFrame) {
    Journal j;
    Engine e;
    GameObject* crate = GameObject::create(e.scene(), "Crate");
    GameObject* lid = child(e, "Lid", crate);
    lid->addComponent<Recorder>(&j);
    ObjectRef<GameObject> crateRef(crate), lidRef(lid);

    e.scene().destroy(crate);
    e.scene().destroy(crate);  // twice is harmless
    EXPECT_TRUE(crateRef) << "still there until the frame ends";
    // Until the frame ends a doomed object can still be found by path, and so can its children.
    EXPECT_EQ(e.scene().find("Crate/Lid"), lid);
    e.runFrame(0.01f);
    EXPECT_FALSE(crateRef);
    EXPECT_FALSE(lidRef);
    EXPECT_TRUE(e.scene().roots().empty());
    // The doomed object still takes part in one full frame, including its first start. Disable and
    // destroy appear once, although destroy() was called twice.
    EXPECT_THAT(j, ElementsAre("Lid.awake", "Lid.onEnable", "Lid.start", "Lid.update", "Lid.lateUpdate",
                               "Lid.onDisable", "Lid.onDestroy"));
}

TEST(Scene, TransformsAreDestroyedOnlyWithTheirObject) {
    LogCapture log;
    Engine e;
    GameObject* o = GameObject::create(e.scene(), "O");
    // The immediate and the deferred call are both refused with the same message, hence the
    // expected count of 2.
    e.scene().destroyImmediate(o->transform());
    e.scene().destroy(o->transform());
    EXPECT_EQ(log.count(LogLevel::Error, "destroy: the Transform of 'O' cannot be destroyed; destroy its game object"), 2u);
    // Gives a wrongly queued destruction the chance to take effect before the object is checked.
    e.runFrame(0.01f);
    EXPECT_FALSE(o->isDestroyed());
}

TEST(Scene, MessagesFromOtherThreadsArriveNextFrameInOrder) {
    Journal j;
    Engine e;
    GameObject* app = GameObject::create(e.scene(), "App");
    auto* rec = app->addComponent<Recorder>(&j);
    // Drops the awake and enable entries, so that the first message is entry 0.
    j.clear();
    // A single producer posts the numbers, so 0 to 49 is the one valid order. Joining it before
    // the frame guarantees that the 50 messages are queued by then.
    std::thread producer([&] {
        for (int i = 0; i < 50; ++i) e.scene().postMessage("App", "Say", std::to_string(i));
    });
    producer.join();
    EXPECT_TRUE(j.empty()) << "nothing is delivered outside the frame";
    e.runFrame(0.01f);
    ASSERT_GE(j.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(j[static_cast<size_t>(i)], "App.message:" + std::to_string(i));
    EXPECT_EQ(j[50], "App.start") << "messages come before the update stage";
    EXPECT_EQ(rec->lastMessage, "49");
}

TEST(Scene, MessagesWithoutReceiverAreDroppedWithAWarning) {
    LogCapture log;
    Journal j;
    Engine e;
    GameObject* sleeping = GameObject::create(e.scene(), "Sleeping");
    sleeping->addComponent<Recorder>(&j);
    sleeping->setActive(false);
    // This object exists and is active but has no component added to it, unlike "Sleeping", which
    // has a Recorder but is inactive, and "Nobody", which does not exist.
    GameObject::create(e.scene(), "Mute");
    e.scene().postMessage("Nobody", "Say", "x");
    e.scene().postMessage("Sleeping", "Say", "x");  // only active objects receive
    e.scene().postMessage("Mute", "Say", "x");      // no component handles it
    e.runFrame(0.01f);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "message Say to Nobody: no receiver"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "message Say to Sleeping: no receiver"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "message Say to Mute: no receiver"));
    e.runFrame(0.01f);
    // The count covers both frames, so a message that stayed queued would raise it to 2.
    EXPECT_EQ(log.count(LogLevel::Warning, "message Say to Mute: no receiver"), 1u) << "dropped, not retried";
}

}  // namespace
