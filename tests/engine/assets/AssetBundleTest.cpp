#include "engine/assets/AssetBundle.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/BundleArchive.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <thread>

using namespace engine;
using namespace std::chrono_literals;
using testsupport::TempDir;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes a zip archive with the given entries, names taken as they are.
void writeZip(const std::string& path, const Entries& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << "zip_open " << error;
    for (auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(archive);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

std::string zipBytes(const Entries& entries) {
    TempDir dir;
    writeZip((dir / "a.zip").string(), entries);
    return files::readBytes((dir / "a.zip").string());
}

// Polls once a "frame" like a waiting routine does.
std::shared_ptr<AssetBundleRequest> loadAndWait(const std::string& path) {
    auto request = AssetBundle::loadFromFileAsync(path);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return request;
}

struct Marker : Object {
    explicit Marker(std::string name, std::string content)
        : Object(std::move(name)), content(std::move(content)) {}
    std::string content;
};

}  // namespace

TEST(AssetBundle, LoadsAsynchronouslyAndFindsAssetsByFullAndShortNames) {
    TempDir dir;
    const auto path = (dir / "ui.bundle").string();
    writeZip(path, {{"ui/Panel.screen", "{\"objects\":[]}"},
                    {"ui/", ""},
                    {"config/strings.json", "\xEF\xBB\xBF{\"hi\":\"\xE4\xBD\xA0\"}"},
                    {"data/raw.bytes", std::string("\0\x01\x02", 3)},
                    {"a/logo.txt", "a"},
                    {"b/logo.txt", "b"}});
    auto request = AssetBundle::loadFromFileAsync(path);
    EXPECT_EQ(request->bundle(), nullptr);  // not before it is done
    request = loadAndWait(path);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->progress(), 1.0f);
    auto bundle = request->bundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "ui.bundle");
    EXPECT_EQ(bundle->assetNames(),
              (std::vector<std::string>{"a/logo.txt", "b/logo.txt", "config/strings.json", "data/raw.bytes",
                                        "ui/Panel.screen"}));
    for (const char* name : {"ui/Panel.screen", "ui/Panel", "Panel.screen", "Panel", "strings", "a/logo"})
        EXPECT_TRUE(bundle->contains(name)) << name;
    for (const char* name : {"logo", "logo.txt", "ui", "panel", "Panel.txt", ""})
        EXPECT_FALSE(bundle->contains(name)) << name;

    auto strings = bundle->loadAsset<TextAsset>("strings");
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->name(), "strings");
    EXPECT_EQ(strings->text(), "{\"hi\":\"\xE4\xBD\xA0\"}");
    EXPECT_EQ(strings->bytes().size(), strings->text().size() + 3);
    EXPECT_EQ(bundle->loadAsset("config/strings.json", "TextAsset"), strings);  // one object per asset
    EXPECT_EQ(bundle->loadAsset<TextAsset>("raw")->bytes(), std::string("\0\x01\x02", 3));
    EXPECT_EQ(bundle->loadAsset("raw", "Texture2D"), nullptr);

    LogCapture log;
    EXPECT_EQ(bundle->loadAsset("logo"), nullptr);
    EXPECT_TRUE(
        log.contains(LogLevel::Warning,
                     "asset bundle " + path + ": \"logo\" names several assets: a/logo.txt b/logo.txt"));
    EXPECT_EQ(bundle->loadAsset("Panel"), nullptr);  // no loader registered for screens
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "asset bundle " + path + ": no loader for the type of \"ui/Panel.screen\""));
    EXPECT_EQ(bundle->loadAllAssets("TextAsset").size(), 4u);
    bundle->unload();
}

TEST(AssetBundle, RegisteredLoadersMakeTheirOwnTypes) {
    TempDir dir;
    const auto path = (dir / "screens.bundle").string();
    writeZip(path, {{"ui/Panel.SCREEN", "panel-data"}, {"ui/notes.txt", "n"}});
    AssetLoaders::add(".screen", "Screen", [](const std::string& name, std::string_view bytes) {
        return std::make_shared<Marker>(name, std::string(bytes));
    });
    auto bundle = loadAndWait(path)->bundle();
    ASSERT_NE(bundle, nullptr);
    auto panel = bundle->loadAsset<Marker>("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->content, "panel-data");
    EXPECT_EQ(bundle->loadAsset<TextAsset>("Panel"), nullptr);
    auto all = bundle->loadAllAssets("Screen");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], panel);
    EXPECT_EQ(bundle->loadAllAssets().size(), 2u);
    AssetLoaders::remove(".screen");
    bundle->unload();
}

TEST(AssetBundle, StaysLoadedUntilUnloadedThenIsGoneForEveryone) {
    TempDir dir;
    const auto path = (dir / "b.bundle").string();
    writeZip(path, {{"x.txt", "x"}});
    ObjectRef<AssetBundle> weak;
    std::shared_ptr<TextAsset> asset;
    {
        auto request = loadAndWait(path);
        weak = ObjectRef<AssetBundle>(request->bundle());
        asset = weak->loadAsset<TextAsset>("x");
    }
    // The request is gone; the loaded list keeps the bundle.
    ASSERT_TRUE(weak);
    auto loaded = AssetBundle::loadedBundles();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].get(), weak.get());
    weak->unload();
    EXPECT_FALSE(weak);
    EXPECT_TRUE(AssetBundle::loadedBundles().empty());
    EXPECT_EQ(asset->text(), "x");  // handed-out assets stay usable
}

TEST(AssetBundle, FailedLoadsGiveNoBundleAndAClearError) {
    TempDir dir;
    std::string valid = zipBytes({{"a.txt", "aaaaaaaaaaaaaaaaaaaa"}});
    struct Case {
        std::string label;
        std::string bytes;  // not written for "missing"
        std::string error;
    };
    const Case cases[] = {
        {"missing", {}, "cannot open " + (dir / "missing").string() + ": No such file or directory"},
        {"empty", "", "not a readable zip archive: the file is empty"},
        {"garbage", "this is not a zip file at all, just some words",
         "not a readable zip archive: Not a zip archive"},
        {"truncated", valid.substr(0, valid.size() - 10), "not a readable zip archive: Not a zip archive"},
        {"parent", zipBytes({{"ok.txt", "1"}, {"../escape.txt", "2"}}),
         "entry \"../escape.txt\" has an unsafe name"},
        {"absolute", zipBytes({{"/etc/passwd", "2"}}), "entry \"/etc/passwd\" has an unsafe name"},
        {"inner", zipBytes({{"a/../../b.lua", "2"}}), "entry \"a/../../b.lua\" has an unsafe name"},
        {"backslash", zipBytes({{"a\\b.txt", "2"}}), "entry \"a\\b.txt\" has an unsafe name"},
    };
    for (const auto& c : cases) {
        const auto path = (dir / c.label).string();
        if (c.label != "missing") testsupport::writeFile(path, c.bytes);
        LogCapture log;
        auto request = loadAndWait(path);
        ASSERT_TRUE(request->isDone()) << c.label;
        EXPECT_EQ(request->bundle(), nullptr) << c.label;
        EXPECT_EQ(request->error(), c.error) << c.label;
        EXPECT_TRUE(log.contains(LogLevel::Error, "asset bundle " + path + ": " + c.error)) << c.label;
    }
    EXPECT_TRUE(AssetBundle::loadedBundles().empty());
}

TEST(BundleArchive, EntryNamesThatCouldEscapeAreRefused) {
    for (const char* safe : {"a.txt", "ui/Panel.template", "a/b/c.lua", "..hidden", "a/b..c"})
        EXPECT_TRUE(isSafeEntryName(safe)) << safe;
    for (const char* unsafe : {"", "/a", "..", "a/..", "../a", "a/./b", "./a", "a//b", "a\\b", "C:/x", "c:"})
        EXPECT_FALSE(isSafeEntryName(unsafe)) << unsafe;
}

TEST(BundleArchive, ContentsBeyondTheLimitFail) {
    std::string archive =
        zipBytes({{"a.bytes", std::string(5000, 'a')}, {"b.bytes", std::string(5000, 'b')}});
    EXPECT_TRUE(readBundleArchive(archive, 10000).ok());
    auto contents = readBundleArchive(archive, 9999);
    EXPECT_EQ(contents.error, "contents exceed 9999 bytes");
    EXPECT_TRUE(contents.entries.empty());
}
