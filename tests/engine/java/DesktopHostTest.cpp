/*
 * Checks a host that answers named calls from a JSON table and logs each one. A result goes
 * straight back to the caller, while messages wait for the next frame and then reach the scene
 * object they name. The fixture ties table, scene and receiving probe together; the tests after it
 * cover parsing and loading of tables and the bridge used when none is set. The last one converts
 * text between UTF-8 and UTF-16, where each broken sequence must become a replacement character.
 */
#include "engine/java/DesktopHost.h"

#include "engine/base/Log.h"
#include "engine/java/JavaStrings.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "MessageProbe.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Entries are keyed by method name alone. "Probe" must match the object the fixture creates, and
// the second message has no payload, so it arrives with an empty one.
constexpr const char* kAnswers = R"({
  "SDKLogin": {"messages": [{"object": "Probe", "message": "loginCallBack", "payload": "ok"},
                            {"object": "Probe", "message": "second"}]},
  "getGaId": {"result": "abc"},
  "getIPhoneNotchScreenHeight": {"result": 44}
})";

class DesktopHostTest : public ::testing::Test {
protected:
    DesktopHostTest() : host_(DesktopHostAnswers::parse(kAnswers)) {
        probe_ = GameObject::create(engine_.scene(), "Probe")->addComponent<testing::MessageProbe>();
        host_.setMessageTarget(&engine_.scene());
    }
    // Declared first, so the capture is in place before the engine and host are built and is
    // destroyed after them.
    LogCapture log_;
    Engine engine_;
    DesktopHost host_;
    testing::MessageProbe* probe_ = nullptr;
};

TEST_F(DesktopHostTest, LogsEveryCallAndAnswersFromItsTable) {
    host_.callStatic("com.x.Main", "SDKLogin", "user=1");
    EXPECT_TRUE(log_.contains(LogLevel::Info, "host call: com.x.Main.SDKLogin(user=1)"));
    EXPECT_EQ(host_.callStaticString("com.x.Main", "getGaId", ""), "abc");
    EXPECT_EQ(host_.callStaticInt("com.x.Main", "getIPhoneNotchScreenHeight", ""), 44);
    // No entry: the empty text or 0, and still logged.
    EXPECT_EQ(host_.callStaticString("com.x.Main", "getAppsflyerId", ""), "");
    EXPECT_EQ(host_.callStaticInt("com.x.Main", "unknownInt", "7"), 0);
    EXPECT_TRUE(log_.contains(LogLevel::Info, "host call: com.x.Main.unknownInt(7)"));
}

TEST_F(DesktopHostTest, MessagesArriveNextFrameInOrder) {
    host_.callStatic("com.x.Main", "SDKLogin", "");
    // Nothing is delivered inside the call itself, so the caller never sees its answer arrive
    // before it returns.
    EXPECT_TRUE(probe_->received.empty());
    engine_.runFrame(1.0f / 45);
    EXPECT_THAT(probe_->received, ElementsAre("loginCallBack:ok", "second:"));
    // Every call of the method answers again.
    host_.callStatic("com.x.Main", "SDKLogin", "");
    engine_.runFrame(1.0f / 45);
    EXPECT_EQ(probe_->received.size(), 4u);
}

// An entry of the wrong kind throws, whereas a missing entry quietly gives 0 or the empty text.
TEST_F(DesktopHostTest, ResultOfTheWrongKindIsACallError) {
    EXPECT_THROW(host_.callStaticInt("com.x.Main", "getGaId", ""), HostCallError);
    EXPECT_THROW(host_.callStaticString("com.x.Main", "getIPhoneNotchScreenHeight", ""), HostCallError);
}

// A message with nowhere to go does not throw; the caller carries on and only the log tells.
TEST_F(DesktopHostTest, AnswerWithoutSceneIsDroppedWithAWarning) {
    host_.setMessageTarget(nullptr);
    host_.callStatic("com.x.Main", "SDKLogin", "");
    EXPECT_TRUE(log_.containsSubstring("loginCallBack to Probe dropped"));
}

TEST(DesktopHostAnswers, BadFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // A misspelt field is refused, not ignored, so a typing error cannot pass for an entry without
    // messages. 2147483648 is one more than a 32-bit integer can hold.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"m": {"result": 1e5555}})", "not valid JSON"},  // a number beyond any double
        {"[]", "must be an object keyed by method name"},
        {R"({"m": 3})", "\"m\" must be an object"},
        {R"({"m": {"mesages": []}})", "unknown field \"mesages\""},
        {R"({"m": {"messages": {}}})", "messages must be an array"},
        {R"({"m": {"messages": [{"object": "A"}]}})", "\"message\" is missing"},
        {R"({"m": {"messages": [{"object": "A", "message": 1}]}})", "\"message\" must be a text"},
        {R"({"m": {"result": 2147483648}})", "32-bit integer"},
        {R"({"m": {"result": 1.5}})", "32-bit integer"},
    };
    for (const Case& c : cases) {
        // Caught by hand so that the text can be checked: it must name the file as well as the
        // reason. An accepted row is noted as a failure and the loop goes on.
        try {
            DesktopHostAnswers::parse(c.json, "answers.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr("answers.json: ")) << c.json;
            EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.json;
        }
    }
}

TEST(DesktopHostAnswers, LoadsFromAFileAndNamesAMissingOne) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "answers.json", kAnswers);
    EXPECT_EQ(DesktopHostAnswers::load((dir / "answers.json").string()).size(), 3u);
    EXPECT_ANY_THROW(DesktopHostAnswers::load((dir / "missing.json").string()));
}

TEST(HostBridgeDefault, IsADesktopHostWithoutAnswers) {
    LogCapture log;
    EXPECT_EQ(HostBridge::current().callStaticString("a.B", "getGaId", ""), "");
    EXPECT_TRUE(log.contains(LogLevel::Info, "host call: a.B.getGaId()"));
}

TEST(JavaStrings, RoundTripAndRepairOfBadText) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
        std::string back;  // what the UTF-16 converts back to
    };
    // The text with a zero byte gives its length, as it would otherwise stop at the zero. "a\xff"
    // and "b" are separate literals because b is a hex digit and would be read as part of the
    // escape. Each broken sequence gives one replacement character, however many bytes it has, so
    // these rows do not come back as they went in.
    const Case cases[] = {
        {"", u"", ""},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"h\xc3\xa9 \xe6\xb8\xb8", u"h\u00e9 \u6e38", "h\xc3\xa9 \xe6\xb8\xb8"},
        {"\xf0\x9f\x98\x80", u"\U0001F600", "\xf0\x9f\x98\x80"},  // beyond the basic plane: a pair
        {"a\xff" "b", u"a\uFFFDb", "a\xef\xbf\xbd" "b"},            // a byte that starts nothing
        {"\xe6\xb8", u"\uFFFD", "\xef\xbf\xbd"},                    // cut short
        {"\xc0\xaf", u"\uFFFD", "\xef\xbf\xbd"},                    // overlong
        {"\xed\xa0\x80", u"\uFFFD", "\xef\xbf\xbd"},                // a surrogate written as UTF-8
    };
    // Both buffers are reused from row to row, so a conversion has to replace what is there and
    // not add to it.
    std::u16string wide;
    std::string narrow;
    for (const Case& c : cases) {
        java::utf8ToUtf16(c.utf8, wide);
        EXPECT_EQ(wide, c.utf16) << c.utf8;
        java::utf16ToUtf8(wide, narrow);
        EXPECT_EQ(narrow, c.back) << c.utf8;
    }
    java::utf16ToUtf8(std::u16string(1, u'\xD800'), narrow);  // a lone surrogate from Java
    EXPECT_EQ(narrow, "\xef\xbf\xbd");
}

}  // namespace
}  // namespace engine
