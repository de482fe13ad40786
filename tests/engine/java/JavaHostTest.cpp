// The JNI host against a real Java VM running the test host activity.
#include "engine/java/JavaHost.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "MessageProbe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#ifndef QM_TEST_HOST_JAR
#error "QM_TEST_HOST_JAR must name the jar of the test host"
#endif

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kHost = "com.quillmoor.testhost.HostActivity";

// Builds on default-made options, so a test changes only the class path and the rest keeps the
// defaults of JavaHost::Options.
JavaHost::Options withClassPath(std::string classPath) {
    JavaHost::Options options;
    options.classPath = std::move(classPath);
    return options;
}

// Goes through JavaHost::start on each use. The first caller in the process starts the VM, and
// later calls with the same class path get that same host back, so it does not matter which test
// runs first.
JavaHost& vm() { return JavaHost::start(withClassPath(QM_TEST_HOST_JAR)); }

class JavaHostTest : public ::testing::Test {
protected:
    // The VM and its host activity outlive each test, so after pointing messages at this test's
    // scene the constructor takes the recorded calls and drops them. Without that, takeCalls in a
    // test could also return calls made by an earlier one.
    JavaHostTest() {
        probe_ = GameObject::create(engine_.scene(), "~TarnwickSDK")->addComponent<testing::MessageProbe>();
        vm().setMessageTarget(&engine_.scene());
        vm().callStaticString(kHost, "takeCalls", "");
    }
    // This body runs before engine_ is destroyed, so the shared host lets go of the scene while it
    // still exists.
    ~JavaHostTest() override { vm().setMessageTarget(nullptr); }

    std::string takeCalls() { return vm().callStaticString(kHost, "takeCalls", ""); }

    Engine engine_;
    testing::MessageProbe* probe_ = nullptr;
};

TEST_F(JavaHostTest, CallsReachTheJavaMethodWithTheirText) {
    vm().callStatic(kHost, "createRole", "role=7|name=x");
    vm().callStatic(kHost, "enterGame", "");
    EXPECT_EQ(takeCalls(), "createRole(role=7|name=x)\nenterGame()");
    EXPECT_EQ(vm().callStaticInt(kHost, "getIPhoneNotchScreenHeight", ""), 44);
    EXPECT_EQ(vm().callStaticString(kHost, "getGaId", ""), "ga-7f3e");
}

// The samples cover an empty text, an embedded zero byte and UTF-8 sequences of two, three and
// four bytes. JNI's modified UTF-8 encodes zero and four-byte characters differently from standard
// UTF-8, so those samples show up a missing conversion.
TEST_F(JavaHostTest, TextCrossesUnchanged) {
    for (std::string text : {std::string(""), std::string("a\0b", 3), std::string("h\xc3\xa9 \xe6\xb8\xb8\xe6\x88\x8f"),
                             std::string("\xf0\x9f\x98\x80 emoji")})
        EXPECT_EQ(vm().callStaticString(kHost, "echo", text), text);
    EXPECT_EQ(vm().callStaticInt(kHost, "length", "\xf0\x9f\x98\x80"), 2);  // one pair of UTF-16 units
    EXPECT_EQ(vm().callStaticString(kHost, "nothing", "x"), "");               // null answers the empty text
}

TEST_F(JavaHostTest, FailuresAreCallErrorsAndTheVmCarriesOn) {
    struct Case {
        const char* className;
        const char* method;
        int returns;  // 0 void, 1 int, 2 string
        const char* message;
    };
    // JNI looks a method up by its name and its full signature, return type included, so asking
    // getGaId for an int counts as a missing method.
    const Case cases[] = {
        {"com.quillmoor.testhost.Missing", "SDKLogin", 0, "class com.quillmoor.testhost.Missing cannot be loaded"},
        {kHost, "noSuchMethod", 0, "has no static method noSuchMethod(String) returning void"},
        {kHost, "getGaId", 1, "has no static method getGaId(String) returning int"},  // a method of another type
        {kHost, "fail", 0, "threw java.lang.IllegalStateException: host refused: now"},
        {kHost, "sendNull", 0, "threw java.lang.NullPointerException"},
    };
    for (const Case& c : cases) {
        try {
            if (c.returns == 0) vm().callStatic(c.className, c.method, "now");
            if (c.returns == 1) vm().callStaticInt(c.className, c.method, "now");
            ADD_FAILURE() << c.method << " did not fail";
        } catch (const HostCallError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            EXPECT_THAT(e.what(), HasSubstr(std::string("host call ") + c.className + "." + c.method));
        }
        // JNI allows hardly any call while a Java exception is pending, so a good call after each
        // failure shows that the exception was cleared.
        EXPECT_EQ(vm().callStaticString(kHost, "echo", "still fine"), "still fine");
    }
}

TEST_F(JavaHostTest, AnswersFromJavaThreadsArriveOnTheNextFrame) {
    vm().callStatic(kHost, "SDKLogin", "u1");
    vm().callStatic(kHost, "sdkPay", "p1");
    // Nothing may reach the probe inside the calls themselves; delivery waits for runFrame, which
    // hands over both answers in the order of the requests.
    EXPECT_TRUE(probe_->received.empty());
    engine_.runFrame(1.0f / 45);
    EXPECT_THAT(probe_->received, ElementsAre("loginCallBack:login:u1", "payCallBack:paid:p1"));
}

TEST_F(JavaHostTest, TheHostsLowMemoryNoticeReachesTheApplicationObjectNextFrame) {
    auto* application = GameObject::create(engine_.scene(), "~Application")->addComponent<testing::MessageProbe>();
    vm().callStatic(kHost, "onLowMemory", "");
    EXPECT_TRUE(application->received.empty());
    engine_.runFrame(1.0f / 45);
    EXPECT_THAT(application->received, ElementsAre("lowMemory:"));
}

TEST_F(JavaHostTest, CallsFromAnotherNativeThreadAttachIt) {
    std::string answer;
    // JNI can be used only on threads attached to the VM, and this new one is not. Joining it
    // before answer is read also keeps the two threads from touching the string at once.
    std::thread worker([&] { answer = vm().callStaticString(kHost, "echo", "from a worker"); });
    worker.join();
    EXPECT_EQ(answer, "from a worker");
}

TEST_F(JavaHostTest, AnswerWithoutSceneIsRefusedToTheHost) {
    // Undoes the target set by the fixture while the scene itself stays alive, so the probe can
    // still show that nothing arrived.
    vm().setMessageTarget(nullptr);
    // The request goes through; the host's answer thread is told that nobody takes answers.
    EXPECT_NO_THROW(vm().callStatic(kHost, "SDKLogin", "u"));
    EXPECT_EQ(takeCalls(), "SDKLogin(u)\nrefused(Shell.sendMessage: the shell has no scene to deliver to)");
    engine_.runFrame(1.0f / 45);
    EXPECT_TRUE(probe_->received.empty());
}

// Needs no scene, hence no fixture. Starting again with equal options returns the running host,
// while another class path is an error, since a process can hold only one VM and its class path is
// fixed at the start.
TEST(JavaHostStart, OneVmPerProcess) {
    JavaHost& first = vm();
    EXPECT_EQ(&vm(), &first);
    EXPECT_EQ(JavaHost::running(), &first);
    EXPECT_THROW(JavaHost::start(withClassPath("/elsewhere.jar")), HostCallError);
}

}  // namespace
}  // namespace engine
