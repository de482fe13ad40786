// The program logs in and pays through each of its two hosts.
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::HasSubstr;

// Each step starts the next: start logs in, the login answer pays, and the pay answer prints. A
// "pay answer" in the output therefore shows that the login answer arrived first.
constexpr const char* kScript = R"(
    luaMain = {}
    local sdk = {}
    function sdk:loginEventCall(s) print("login answer " .. s); CTarnwickSDK.Pay("order-1") end
    function sdk:payCall(s) print("pay answer " .. s) end
    function luaMain:start() CTarnwickSDK.InitSDK(sdk); CTarnwickSDK.Login("player") end
)";

// The run ends after five frames, so both answers have to arrive within them. The exit status goes
// out through the reference, the text through the return value.
std::string runProgram(const std::string& arguments, int& status) {
    auto outcome = testsupport::runCommand(std::string(QM_PROGRAM) +
                                           " run --headless --no-pacing --no-hot-update --frames 5 " + arguments);
    status = outcome.status;
    return outcome.output;
}

class HostProgramTest : public ::testing::Test {
protected:
    HostProgramTest() { testsupport::writeFile(dir_ / "quillmoor/lua/framework/luaMain.lua", kScript); }
    // The single quotes keep a path with spaces as one argument.
    std::string data() const { return " --data '" + dir_.path().string() + "'"; }
    testsupport::TempDir dir_;
};

TEST_F(HostProgramTest, DesktopHostAnswersFromItsFile) {
    // The keys are the host's method names: the script's Login arrives as SDKLogin and its Pay as
    // sdkPay.
    testsupport::writeFile(dir_ / "answers.json", R"({
        "SDKLogin": {"messages": [{"object": "~TarnwickSDK", "message": "loginCallBack", "payload": "ok"}]},
        "sdkPay": {"messages": [{"object": "~TarnwickSDK", "message": "payCallBack", "payload": "paid"}]}})");
    int status = -1;
    const std::string out = runProgram(data() + " --host-class com.x.Game --host-answers '" +
                                           (dir_ / "answers.json").string() + "'", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_THAT(out, HasSubstr("host call: com.x.Game.SDKLogin(player)"));
    EXPECT_THAT(out, HasSubstr("login answer ok"));
    EXPECT_THAT(out, HasSubstr("host call: com.x.Game.sdkPay(order-1)"));
    EXPECT_THAT(out, HasSubstr("pay answer paid"));
}

TEST_F(HostProgramTest, BrokenAnswersFileStopsTheStart) {
    // This is valid JSON of the wrong shape, a number where an object has to be, so the file is
    // rejected for its content and the program exits with 1.
    testsupport::writeFile(dir_ / "answers.json", "{\"SDKLogin\": 1}");
    int status = -1;
    const std::string out = runProgram(data() + " --host-answers '" + (dir_ / "answers.json").string() + "'", status);
    EXPECT_EQ(status, 1);
    EXPECT_THAT(out, HasSubstr("cannot start the host"));
    EXPECT_THAT(out, HasSubstr("\"SDKLogin\" must be an object"));
}

TEST_F(HostProgramTest, JavaHostAnswersThroughTheVm) {
    int status = -1;
    // No answers file is given here. The Java class builds its answers from the arguments, so
    // "player" coming back as "login:player" shows that the argument made the round trip.
    const std::string out = runProgram(data() + " --java-classpath '" QM_TEST_HOST_JAR "'" +
                                           " --host-class com.quillmoor.testhost.HostActivity", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_THAT(out, HasSubstr("login answer login:player"));
    EXPECT_THAT(out, HasSubstr("pay answer paid:order-1"));
}

}  // namespace
