// The shell against a real Java VM running the test host activity: every request of the platform
// bridge and of CGameUtil reaches its Java method with its text, and the host's answers reach the
// scripts through both objects.
#include "app/HostShell.h"

#include "app/AppConst.h"
#include "app/CGameUtil.h"
#include "engine/base/Application.h"
#include "engine/java/JavaHost.h"
#include "engine/lua/LuaError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef QM_TEST_HOST_JAR
#error "QM_TEST_HOST_JAR must name the jar of the test host"
#endif

namespace quillmoor::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* kHost = "com.quillmoor.testhost.HostActivity";

// Called anew for the boot and for each read of the recorded calls. A process can hold just one
// Java VM, and the calls are recorded inside it, so the tests need start() to hand back the same
// one each time.
engine::JavaHost& vm() {
    engine::JavaHost::Options options;
    options.classPath = QM_TEST_HOST_JAR;
    return engine::JavaHost::start(options);
}

class HostJavaTest : public HostShell {
protected:
    HostJavaTest() {
        // Identifier and simple name together spell the class in kHost: com.quillmoor.testhost
        // plus HostActivity. The identifier is also the last field of the shell parameters in the
        // project digest.
        engine::Application::instance().setIdentifier("com.quillmoor.testhost");
        HostActivity::setSimpleName("HostActivity");
        boot(vm(), kHost);
        // Booting runs luaMain:start with its InitSDK call; whatever the host recorded by then is
        // thrown away, so a test sees just the calls it makes itself.
        takeCalls();
    }
    // Runs before the base destructor, which takes the bridge down and restores the class name but
    // not the simple name.
    ~HostJavaTest() override { HostActivity::setSimpleName(HostActivity::DefaultSimpleName); }
    std::string takeCalls() { return vm().callStaticString(kHost, "takeCalls", ""); }
};

TEST_F(HostJavaTest, EveryRequestReachesItsJavaMethodWithItsText) {
    struct Case {
        const char* script;
        const char* call;
    };
    // Script and Java names need not match: ResetPay shares sdkPay with Pay, ShowAd arrives at
    // updateRoleInfo and bindAccount at sdkUserCenter. An empty argument is recorded like none, so
    // afCustomEvent2('') and GoToFacebook() both end in "()".
    const Case cases[] = {
        {"CTarnwickSDK.Login('acct=1')", "SDKLogin(acct=1)"},
        {"CTarnwickSDK.Pay('order=9')", "sdkPay(order=9)"},
        {"CTarnwickSDK.ResetPay('order=9')", "sdkPay(order=9)"},
        {"CTarnwickSDK.createRole('r')", "createRole(r)"},
        {"CTarnwickSDK.enterGame('e')", "enterGame(e)"},
        {"CTarnwickSDK.updateRoleInfo('u')", "updateRoleInfo(u)"},
        {"CTarnwickSDK.ShowAd('ad')", "updateRoleInfo(ad)"},
        {"CTarnwickSDK.bindAccount('b')", "sdkUserCenter(b)"},
        {"CTarnwickSDK.SdkService('s')", "sdkService(s)"},
        {"CTarnwickSDK.SDKAppReview('a')", "SDKAppReview(a)"},
        {"CTarnwickSDK.SDKQuestionnaire('q')", "SDKQuestionnaire(q)"},
        {"CTarnwickSDK.SDKNetCheck('n')", "SDKNetCheck(n)"},
        {"CTarnwickSDK.GetQuestionnaireBtnShowtype('t')", "SDKGetQuestionnaireBtnShowtype(t)"},
        {"CTarnwickSDK.GetInviteCode()", "sdkGetInviteCode()"},
        {"CTarnwickSDK.ShareInviteCode('C1')", "sdkShareInviteCode(C1)"},
        {"CTarnwickSDK.CheckInviteCode('C2')", "sdkCheckInviteCode(C2)"},
        {"CUMengSDK.CustomEvent('{\"k\":1}')", "customEvent({\"k\":1})"},
        {"CUMengSDK.StartLevel('3')", "startLevel(3)"},
        {"CUMengSDK.FinishLevel('3')", "finishLevel(3)"},
        {"CUMengSDK.FailLevel('3')", "failLevel(3)"},
        {"CUMengSDK.SetPlayerLevel('12')", "setPlayerLevel(12)"},
        {"CAppsFlyerSDK.afCustomEvent('x')", "afCustomEvent(x)"},
        {"CAppsFlyerSDK.afCustomEvent2('')", "afCustomEvent2()"},
        {"CGameUtil.GoToFacebook()", "facebookFanPage()"},
        {"CGameUtil.ShowSDKLoginUI()", "showSdkLogin()"},
        {"CGameUtil.NativeJumpBrowser('https://example.org/a?b=1')", "NativeJumpBrowser(https://example.org/a?b=1)"},
        {"CGameUtil.CallNativeFunction('com.quillmoor.testhost.HostActivity', 'enterGame', 'g')", "enterGame(g)"},
        // No host call at all.
        {"CUMengSDK.InitSDK(); CUMengSDK.Pay(6.0, 1, 'gems', 60); CAppsFlyerSDK.InitSDK()", ""},
    };
    for (const Case& c : cases) {
        run(c.script);
        // Taking the list must also empty it, or a case would find the calls of the cases before
        // it.
        EXPECT_EQ(takeCalls(), c.call) << c.script;
    }
    EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "Pellam CheckInviteCode: C2"));
}

TEST_F(HostJavaTest, ResultsComeBackToTheScript) {
    // A failed assert leaves run() as a LuaError and ends the test. The height is compared with
    // the number 44, which the text "44" would not equal in Lua.
    run(R"lua(
        assert(CGameUtil.GetIPhoneNotchScreenHeight() == 44)
        assert(CGameUtil.GetGaId() == "ga-7f3e")
        assert(CGameUtil.GetAppsflyerId() == "af-1234")
        assert(CGameUtil.CallNativeFunction2("com.quillmoor.testhost.HostActivity", "echo", "é") == "é")
    )lua");
    // The script calls four host methods but three are expected here: the test host does not
    // record echo.
    EXPECT_EQ(takeCalls(), "getIPhoneNotchScreenHeight()\ngetGaId()\ngetAppsflyerId()");
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "GetIPhoneNotchScreenHeight"));
}

TEST_F(HostJavaTest, VibrationGoesToTheUtilitiesClassAsDecimalText) {
    run("CGameUtil.NativeShake(30); CGameUtil.NativeShake(0)");
    // This class keeps its own list and ends each call with a line break, whereas the activity's
    // list has breaks only between calls. Zero is passed on like any other number.
    EXPECT_EQ(vm().callStaticString("com.example.zemandroidutils.ZemAndroidUtils", "takeCalls", ""),
              "SetVibrator(30)\nSetVibrator(0)\n");
}

TEST_F(HostJavaTest, ProjectDigestAsksTheApplicationsOwnClass) {
    const std::string digest = CGameUtil::GetProjectParamsMD5("lua-1");
    EXPECT_EQ(takeCalls(), "GetProjectParamsStr()");
    const std::string shellParams = "True|" + AppConst::HotUpdateUrl() + "|com.quillmoor.testhost";
    // The digested text is lua-1|True|, then the hot update URL, then
    // |com.quillmoor.testhost|host-params. The last field is the host's answer to
    // GetProjectParamsStr, and a change in order or separator would change the digest.
    EXPECT_EQ(digest, CGameUtil::Md5("lua-1|" + shellParams + "|host-params"));
    EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "luaParams:lua-1"));
    EXPECT_TRUE(log_.containsSubstring(shellParams));
}

TEST_F(HostJavaTest, AnswersReachTheScriptsThroughBothObjects) {
    run("CTarnwickSDK.Login('u1'); CTarnwickSDK.Pay('p1'); CTarnwickSDK.GetInviteCode(); CTarnwickSDK.bindAccount('b')");
    EXPECT_FALSE(log_.containsSubstring("got loginEventCall"));  // not before the next frame
    frames(1);
    EXPECT_EQ(log_.count(engine::LogLevel::Info, "got loginEventCall login:u1"), 1u);
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "got payCall paid:p1"));
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "got getInvteCodeCall CODE42"));
    // The account centre's answer went to the application object and through the router.
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "got onLogout b"));
}

TEST_F(HostJavaTest, HostFailuresAreScriptErrorsAndTheGameGoesOn) {
    struct Case {
        const char* script;
        const char* error;
    };
    // One case each for a missing class, a missing method and a Java method that throws; error is
    // a part of the message the script must see.
    const Case cases[] = {
        {"CGameUtil.CallNativeFunction('com.quillmoor.testhost.Gone', 'x', '')", "cannot be loaded"},
        {"CGameUtil.CallNativeFunction2('com.quillmoor.testhost.HostActivity', 'noSuch', '')",
         "has no static method noSuch(String) returning String"},
        {"CGameUtil.CallNativeFunction('com.quillmoor.testhost.HostActivity', 'fail', 'now')",
         "java.lang.IllegalStateException: host refused: now"},
    };
    for (const Case& c : cases) {
        try {
            run(c.script);
            ADD_FAILURE() << c.script << " did not fail";
        } catch (const engine::LuaError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error)) << c.script;
        }
    }
    // A script that guards the call sees the error as a value.
    run(R"lua(
        local ok, err = pcall(CUMengSDK.CustomEvent, "e")
        assert(ok, err)
    )lua");
    // The class name is looked up at call time, so the change takes effect without another boot,
    // and pcall now returns false and the message.
    HostActivity::setClassName("com.quillmoor.testhost.Gone");
    run(R"lua(
        local ok, err = pcall(CUMengSDK.CustomEvent, "e")
        assert(not ok and err:find("cannot be loaded"), tostring(err))
    )lua");
    HostActivity::setClassName(kHost);
    // After the failures an ordinary request must still get through and be answered. A Java
    // exception left pending in the VM would upset the JNI calls that follow it.
    run("CTarnwickSDK.Login('again')");
    frames(1);
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "got loginEventCall login:again"));
}

}  // namespace
}  // namespace quillmoor::testing
