/*
 * Checks the path, digest, file and UI helpers of CGameUtil against values written out in full.
 * The plain fixture points the shared Application at a temporary directory and two fixed strings,
 * so expected paths can be built by hand, and puts the old values back afterwards. The UI fixture
 * boots a shell with a screen instead, because the touch queries need boxes that have been laid
 * out and the helpers are also called from script there.
 */
#include "app/CGameUtil.h"
#include "app/StoragePaths.h"

#include "app/ShellFixture.h"
#include "engine/base/Application.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/EventSystem.h"
#include "support/TempDir.h"
#include "ui/UiScreen.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillmoor {
namespace {

using testsupport::TempDir;

class CGameUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& app = engine::Application::instance();
        // The order matters: TearDown puts the values back by index, 0 for the persistent path, 1
        // for the data path and 2 for the streaming assets path.
        saved_ = {app.persistentDataPath(), app.dataPath(), app.streamingAssetsPath()};
        savedPlatform_ = app.platform();
        // Tests write files below this path, so it must be a real directory; the two paths after
        // it are just compared as text.
        app.setPersistentDataPath(dir_.path().string());
        app.setDataPath("/opt/game/data");
        app.setStreamingAssetsPath("/opt/game/content");
    }
    void TearDown() override {
        auto& app = engine::Application::instance();
        app.setPersistentDataPath(saved_[0]);
        app.setDataPath(saved_[1]);
        app.setStreamingAssetsPath(saved_[2]);
        app.setPlatform(savedPlatform_);
    }
    TempDir dir_;
    std::array<std::string, 3> saved_;
    engine::Platform savedPlatform_{};
};

TEST_F(CGameUtilTest, ContentPathsFollowTheDataDirectory) {
    const std::string root = dir_.path().string();
    EXPECT_EQ(CGameUtil::DataPath(), root + "/quillmoor/");
    EXPECT_EQ(CGameUtil::AbOriginPath(), CGameUtil::DataPath());
    EXPECT_EQ(CGameUtil::LuaPath(), root + "/quillmoor/lua");
    EXPECT_EQ(CGameUtil::DataPath() + "lua", CGameUtil::LuaPath());
    EXPECT_EQ(CGameUtil::BehaviacExportedFilePath(), root + "/quillmoor/behaviac/exported");
    EXPECT_EQ(CGameUtil::AppContentPath(), "/opt/game/content/");
    // A development run reads the author's folder: its scripts and its trees.
    StoragePaths::setContentFolder(root + "/author/");
    EXPECT_EQ(CGameUtil::LuaPath(), root + "/author/lua");
    EXPECT_EQ(CGameUtil::BehaviacExportedFilePath(), root + "/author/behaviac/exported");
    EXPECT_EQ(CGameUtil::DataPath(), root + "/quillmoor/");
    // TearDown does not restore this setting, so the test does. The checks above are EXPECTs,
    // which carry on after a failure, so this line is still reached.
    StoragePaths::setContentFolder("");
}

TEST_F(CGameUtilTest, PackagedContentPathPerPlatform) {
    auto& app = engine::Application::instance();
    app.setPlatform(engine::Platform::Android);
    EXPECT_EQ(CGameUtil::AppContentPath(), "jar:file:///opt/game/data!/assets/");
    app.setPlatform(engine::Platform::IPhone);
    EXPECT_EQ(CGameUtil::AppContentPath(), "/opt/game/data/Raw/");
}

TEST_F(CGameUtilTest, EditorOnMacKeepsContentBesideTheProject) {
    auto& app = engine::Application::instance();
    app.setPlatform(engine::Platform::MacEditor);
    // The expected value is this path without its final "Data" and with "/quillmoor/" appended:
    // the first part keeps its trailing slash and the second brings its own.
    app.setDataPath("/Users/dev/game/Data");
    // The doubled "/" is part of the value.
    EXPECT_EQ(CGameUtil::DataPath(), "/Users/dev/game//quillmoor/");
    // LuaPath still follows the persistent path, so on this platform it is not DataPath() plus
    // "lua".
    EXPECT_EQ(CGameUtil::LuaPath(), dir_.path().string() + "/quillmoor/lua");
}

TEST_F(CGameUtilTest, DigestsAgreeAndMatchKnownValues) {
    EXPECT_EQ(CGameUtil::Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CGameUtil::Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    for (const char* text : {"", "abc", "héllo wörld", "\xe6\xb8\xb8\xe6\x88\x8f"})
        EXPECT_EQ(CGameUtil::HashToMD5Hex(text), CGameUtil::Md5(text)) << text;
    EXPECT_EQ(CGameUtil::StringToByteArray("h\xc3\xa9"), "h\xc3\xa9");
}

TEST_F(CGameUtilTest, FileDigestAndLength) {
    const auto empty = dir_ / "empty.bin";
    const auto data = dir_ / "data.bin";
    testsupport::writeFile(empty, "");
    testsupport::writeFile(data, "abc");
    EXPECT_EQ(CGameUtil::Md5file(empty.string()), CGameUtil::Md5(""));
    EXPECT_EQ(CGameUtil::Md5file(data.string()), CGameUtil::Md5("abc"));
    EXPECT_EQ(CGameUtil::LenOfFile(empty.string()), 0);
    EXPECT_EQ(CGameUtil::LenOfFile(data.string()), 3);

    // Hashing needs no write access.
    std::filesystem::permissions(data, std::filesystem::perms::owner_read, std::filesystem::perm_options::replace);
    EXPECT_EQ(CGameUtil::Md5file(data.string()), CGameUtil::Md5("abc"));
    EXPECT_EQ(CGameUtil::LenOfFile(data.string()), 3);
}

TEST_F(CGameUtilTest, MissingFilesRaiseTheirErrors) {
    const std::string missing = (dir_ / "missing.txt").string();
    try {
        CGameUtil::Md5file(missing);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // rfind with position 0 can match only at the start, so this is a prefix test; the path
        // may stand anywhere in the message.
        EXPECT_EQ(message.rfind("md5file() fail, error:", 0), 0u) << message;
        EXPECT_NE(message.find(missing), std::string::npos) << message;
    }
    EXPECT_THROW(CGameUtil::LenOfFile(missing), std::exception);
    EXPECT_THROW(CGameUtil::GetFileText(missing), std::exception);
    EXPECT_THROW(CGameUtil::GetLocalVersion(), std::exception);
}

TEST_F(CGameUtilTest, LocalVersionIsReturnedAsStored) {
    // The three leading bytes are a UTF-8 byte order mark, which must be dropped, while the
    // newline stays. The literal is split because a hex escape takes in the hex digits that
    // follow, so \xBF would swallow the 1.
    testsupport::writeFile(dir_ / "quillmoor/version.txt", "\xEF\xBB\xBF" "1.2.3.4\n");
    EXPECT_EQ(CGameUtil::GetLocalVersion(), "1.2.3.4\n");
}

// The UI queries, over a booted shell with a UI screen.
class CGameUtilUiTest : public testing::ShellFixture {
protected:
    // A script expression's value as text.
    std::string eval(const std::string& code) {
        // The function wrapper lets the code hold statements and a return. The result is read back
        // as a string, so callers convert it with tostring or table.concat.
        lua().doString("__evalResult = (function() " + code + " end)()");
        return lua().globals().get<std::string>("__evalResult");
    }
    // engine_ is dereferenced while the fixture is being constructed, so the base class must have
    // made it by then; SetUp would be too late.
    testing::UiScreen screen_{*engine_};
};

TEST_F(CGameUtilUiTest, TouchOnUiAndSpritesOverWholeTextures) {
    engine::GameObject* a = screen_.box("A", {0, 0});
    engine::GameObject* b = screen_.box("B", {200, 0});
    mainScript("luaMain = {}");
    start();
    screen_.frames();  // lays the screen out
    EXPECT_FALSE(CGameUtil::IsTouchOnUI());  // no touch
    screen_.press({400, 300});
    EXPECT_TRUE(CGameUtil::IsTouchOnUI());
    // The same touch is still down for the next checks. With an argument, the answer is expected
    // to be true for the selected object and false for the other box.
    screen_.ui().events().setSelectedGameObject(a);
    EXPECT_TRUE(CGameUtil::IsTouchOnUI(a));
    EXPECT_FALSE(CGameUtil::IsTouchOnUI(b));
    EXPECT_EQ(eval("return tostring(CGameUtil.IsTouchOnUI()) .. ' ' .. "
                   "tostring(CGameUtil.IsTouchOnUI(Engine.GameObject.find('B')))"),
              "true false");
    screen_.release({400, 300});
    screen_.press({10, 10});  // over no graphic
    EXPECT_FALSE(CGameUtil::IsTouchOnUI());
    screen_.release({10, 10});

    // The sprite covers the texture with its pivot at the bottom-left, and the script owns it.
    EXPECT_EQ(eval(R"(
local s = CGameUtil.TransToSprite(Engine.Texture2D.New(64, 32))
collectgarbage()
local r = s.rect
return table.concat({r.x, r.y, r.width, r.height, s.pivot.x, s.pivot.y, s.texture.width}, ' '))"),
              "0 0 64 32 0 0 64");
    auto sprite = CGameUtil::TransToSprite(std::make_shared<engine::Texture2D>(8, 4));
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 8, 4}));
    // A null texture is refused with an exception, not turned into an empty sprite.
    EXPECT_THROW(CGameUtil::TransToSprite(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace quillmoor
