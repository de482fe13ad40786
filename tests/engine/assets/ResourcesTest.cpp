/*
 * Drives a resource folder through loads by full path, by path without extension, by type and by
 * whole folder. GoogleTest builds a new fixture for each test, so each starts with its own
 * temporary folder, unused loader and empty log. Failures come in three kinds the tests keep
 * apart: null without a word for a type mismatch, null with one log line for a file that cannot be
 * found or loaded, and an exception for a path that leaves the folder.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        put("texts/hello.txt", "hi");
        put("texts/deep/more.json", "{}");
        put("texts/hello.lua", "return 1");
        put("texts/picture.unknown", "?");
        put("sets/broken.manifest", "{");
        // Despite its name it lies inside the folder, at the top, so a loadAll from the root
        // includes it.
        put("outside.txt", "top");
    }
    void put(const std::string& path, const std::string& bytes) { files::writeAtomic(folder_ + path, bytes); }
    static std::string textOf(const std::shared_ptr<Object>& asset) {
        auto text = std::dynamic_pointer_cast<TextAsset>(asset);
        return text ? std::string(text->text()) : "<none>";
    }

    testsupport::TempDir dir_;
    // Both this and resources_ are initialized from dir_, so dir_ has to be declared before them.
    // Resources gets the path without the final slash and adds it itself, as folder() shows.
    std::string folder_ = (dir_ / "resources").string() + "/";
    Resources resources_{(dir_ / "resources").string()};
    LogCapture log_;
};

TEST_F(ResourcesTest, LoadsByPathAndType) {
    EXPECT_EQ(resources_.folder(), folder_);
    auto hello = resources_.load("texts/hello.txt");
    EXPECT_EQ(textOf(hello), "hi");
    EXPECT_EQ(hello->name(), "hello");
    EXPECT_EQ(textOf(resources_.load("texts/deep/more.json", "TextAsset")), "{}");
    EXPECT_EQ(resources_.load("texts/hello.txt", "AssetBundleManifest"), nullptr);
    EXPECT_EQ(resources_.load("texts/hello.txt"), hello);  // loaded once
    EXPECT_TRUE(log_.lines().empty());  // another type is no error
}

TEST_F(ResourcesTest, APathWithoutExtensionNamesTheOneFileOfThatName) {
    // Written after resources_ was built and still found, so the folder is not listed once and for
    // all at construction.
    put("single/only.txt", "one");
    EXPECT_EQ(textOf(resources_.load("single/only")), "one");
    EXPECT_EQ(resources_.load("texts/hello"), nullptr);  // .txt and .lua
    EXPECT_EQ(log_.count(LogLevel::Warning, "resources: \"texts/hello\" names several files in " + folder_), 1u);
}

TEST_F(ResourcesTest, MissingAndUnloadableFilesGiveNothingWithOneLine) {
    EXPECT_EQ(resources_.load("texts/missing.txt"), nullptr);
    EXPECT_EQ(resources_.load("nowhere/missing"), nullptr);
    EXPECT_EQ(resources_.load("texts/picture.unknown"), nullptr);
    EXPECT_EQ(resources_.load("sets/broken.manifest"), nullptr);
    // The whole log in call order, so an extra line would fail too. An unknown type is only a
    // warning, but a file that breaks its loader is an error.
    const std::vector<LogLine> expected{
        {LogLevel::Warning, "resources: no file \"texts/missing.txt\" in " + folder_},
        {LogLevel::Warning, "resources: no file \"nowhere/missing\" in " + folder_},
        {LogLevel::Warning, "resources: no loader for the type of \"texts/picture.unknown\""},
        {LogLevel::Error, "resources: cannot load \"sets/broken.manifest\": not JSON"},
    };
    const auto lines = log_.lines();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i].level);
        EXPECT_EQ(lines[i].text, expected[i].text);
    }
}

TEST_F(ResourcesTest, PathsThatLeaveTheFolderAreRefused) {
    // These throw, unlike a missing file. The second path starts inside the folder and climbs out
    // later, and backslashes are refused as well.
    for (const char* path : {"../outside.txt", "texts/../../outside.txt", "/etc/passwd", "..", "texts\\..\\x.txt"}) {
        EXPECT_THROW(resources_.load(path), std::invalid_argument) << path;
        EXPECT_THROW(resources_.loadAll(path), std::invalid_argument) << path;
    }
}

TEST_F(ResourcesTest, LoadAllTakesEveryLoadableFileBelowAFolderInPathOrder) {
    std::vector<std::string> texts;
    for (const auto& asset : resources_.loadAll("texts")) texts.push_back(textOf(asset));
    // picture.unknown has no loader and is skipped without stopping the rest.
    EXPECT_EQ(texts, (std::vector<std::string>{"{}", "return 1", "hi"}));  // deep/more, hello.lua, hello.txt
    // The three texts above plus outside.txt.
    EXPECT_EQ(resources_.loadAll("", "TextAsset").size(), 4u);
    EXPECT_TRUE(resources_.loadAll("", AssetBundleManifest::kTypeName).empty());  // the broken one, logged
    // One line in total, though both loads from the root pass over the broken file.
    EXPECT_EQ(log_.count(LogLevel::Error, "resources: cannot load \"sets/broken.manifest\": not JSON"), 1u);
    EXPECT_TRUE(resources_.loadAll("nowhere").empty());
}

}  // namespace
