/*
 * Exercises asset bundles, which are zip archives, from opening them to handing out single assets.
 * The bundle tests write an archive to a temporary folder, start an asynchronous load and poll the
 * request until it is done; the archive tests work on the bytes in memory. The list of loaded
 * bundles, the size limits and the registered loaders are shared by the whole process. A test that
 * changes one of them therefore has to unload, restore or remove what it set, or later tests see
 * the leftovers.
 */
#include "engine/assets/AssetBundle.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/BundleArchive.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace engine;
using namespace std::chrono_literals;
using testsupport::TempDir;

namespace {

using Entries = testsupport::ZipEntries;
using testsupport::writeZip;

// Goes through a real file because writeZip writes only to a path. With stored set, the contents
// stand uncompressed in the result, so a test can find and alter them.
std::string zipBytes(const Entries& entries, bool stored = false) {
    TempDir dir;
    writeZip((dir / "a.zip").string(), entries, stored);
    return files::readBytes((dir / "a.zip").string());
}

// Polls once a "frame" like a waiting routine does.
std::shared_ptr<AssetBundleRequest> loadAndWait(const std::string& path) {
    auto request = AssetBundle::loadFromFileAsync(path);
    // If the time runs out, the request is returned unfinished, so callers check isDone or the
    // bundle before using it.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return request;
}

// An asset type the engine does not know, made only by the loader a test registers. It derives
// from Object so it can travel through the same calls as built-in assets, and it owns its content,
// so it does not depend on the bytes passed to the loader.
struct Marker : Object {
    explicit Marker(std::string name, std::string content)
        : Object(std::move(name)), content(std::move(content)) {}
    std::string content;
};

}  // namespace

TEST(AssetBundle, LoadsAsynchronouslyAndFindsAssetsByFullAndShortNames) {
    TempDir dir;
    const auto path = (dir / "ui.bundle").string();
    // The entries cover special cases: a folder entry, a text starting with a UTF-8 byte order
    // mark, bytes starting with a zero (hence the explicit length of 3) and two files sharing the
    // name logo.txt.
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
    // Sorted by full name, without the folder entry "ui/".
    EXPECT_EQ(bundle->assetNames(),
              (std::vector<std::string>{"a/logo.txt", "b/logo.txt", "config/strings.json", "data/raw.bytes",
                                        "ui/Panel.screen"}));
    // The folder and the extension may each be left out, as long as exactly one entry still
    // matches.
    for (const char* name : {"ui/Panel.screen", "ui/Panel", "Panel.screen", "Panel", "strings", "a/logo"})
        EXPECT_TRUE(bundle->contains(name)) << name;
    // The two logo names fit two entries, "ui" is only a folder, "panel" differs in case, and
    // "Panel.txt" has the wrong extension.
    for (const char* name : {"logo", "logo.txt", "ui", "panel", "Panel.txt", ""})
        EXPECT_FALSE(bundle->contains(name)) << name;

    auto strings = bundle->loadAsset<TextAsset>("strings");
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->name(), "strings");
    // text() leaves out the three bytes of the byte order mark, while bytes() keeps them, hence
    // the difference of 3 below.
    EXPECT_EQ(strings->text(), "{\"hi\":\"\xE4\xBD\xA0\"}");
    EXPECT_EQ(strings->bytes().size(), strings->text().size() + 3);
    EXPECT_EQ(bundle->loadAsset("config/strings.json", "TextAsset"), strings);  // one object per asset
    EXPECT_EQ(bundle->loadAsset<TextAsset>("raw")->bytes(), std::string("\0\x01\x02", 3));
    // Asking for a different type than the entry has gives null.
    EXPECT_EQ(bundle->loadAsset("raw", "Texture2D"), nullptr);

    LogCapture log;
    EXPECT_EQ(bundle->loadAsset("logo"), nullptr);
    EXPECT_TRUE(
        log.contains(LogLevel::Warning,
                     "asset bundle " + path + ": \"logo\" names several assets: a/logo.txt b/logo.txt"));
    EXPECT_EQ(bundle->loadAsset("Panel"), nullptr);  // no loader registered for screens
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "asset bundle " + path + ": no loader for the type of \"ui/Panel.screen\""));
    // strings, raw and both logos. Clashing short names do not matter here, and the screen is left
    // out because it has no loader.
    EXPECT_EQ(bundle->loadAllAssets("TextAsset").size(), 4u);
    bundle->unload();
}

TEST(AssetBundle, RegisteredLoadersMakeTheirOwnTypes) {
    TempDir dir;
    const auto path = (dir / "screens.bundle").string();
    writeZip(path, {{"ui/Panel.SCREEN", "panel-data"}, {"ui/notes.txt", "n"}});
    // The loader is registered for ".screen" and the entry ends in ".SCREEN": extensions match
    // regardless of case, unlike asset names.
    AssetLoaders::add(".screen", "Screen", [](const std::string& name, std::string_view bytes) {
        return std::make_shared<Marker>(name, std::string(bytes));
    });
    auto bundle = loadAndWait(path)->bundle();
    ASSERT_NE(bundle, nullptr);
    auto panel = bundle->loadAsset<Marker>("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->content, "panel-data");
    // The asset exists, but it is a Marker, so the typed load gives null rather than a wrongly
    // cast pointer.
    EXPECT_EQ(bundle->loadAsset<TextAsset>("Panel"), nullptr);
    auto all = bundle->loadAllAssets("Screen");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], panel);
    EXPECT_EQ(bundle->loadAllAssets().size(), 2u);
    // Loaders are registered for the whole process. If this one stayed, the test that expects no
    // loader for a ".screen" entry would fail whenever it ran later.
    AssetLoaders::remove(".screen");
    bundle->unload();
}

TEST(AssetBundle, StaysLoadedUntilUnloadedThenIsGoneForEveryone) {
    TempDir dir;
    const auto path = (dir / "b.bundle").string();
    writeZip(path, {{"x.txt", "x"}});
    // Does not keep the bundle alive, so it shows whether something else does. The asset below is
    // a real owner.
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
    // Counts the bundles of the whole process, so it holds only if every earlier test unloaded its
    // own.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].get(), weak.get());
    weak->unload();
    EXPECT_FALSE(weak);
    EXPECT_TRUE(AssetBundle::loadedBundles().empty());
    EXPECT_EQ(asset->text(), "x");  // handed-out assets stay usable
}

TEST(AssetBundle, FailedLoadsGiveNoBundleAndAClearError) {
    TempDir dir;
    // The contents do not matter, only that the archive is valid, so the "truncated" case can cut
    // it. A zip ends with the 22-byte record that leads to its directory; losing the last 10 bytes
    // makes the archive unrecognizable.
    std::string valid = zipBytes({{"a.txt", "aaaaaaaaaaaaaaaaaaaa"}});
    struct Case {
        std::string label;
        std::string bytes;  // not written for "missing"
        std::string error;
    };
    // The label doubles as the file name. One bad entry name refuses the whole archive, even with
    // a good entry beside it, as in "parent".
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
    // A failed load must leave nothing behind in the list of loaded bundles.
    EXPECT_TRUE(AssetBundle::loadedBundles().empty());
}

TEST(BundleArchive, EntryNamesThatCouldEscapeAreRefused) {
    // Names are judged by their parts between slashes. Two dots inside a longer part, as in
    // "..hidden" or "b..c", are harmless.
    for (const char* safe : {"a.txt", "ui/Panel.template", "a/b/c.lua", "..hidden", "a/b..c"})
        EXPECT_TRUE(isSafeEntryName(safe)) << safe;
    // Refused are empty names, empty parts, parts that are exactly "." or "..", a leading slash,
    // backslashes and drive prefixes.
    for (const char* unsafe : {"", "/a", "..", "a/..", "../a", "a/./b", "./a", "a//b", "a\\b", "C:/x", "c:"})
        EXPECT_FALSE(isSafeEntryName(unsafe)) << unsafe;
}

TEST(BundleArchive, TheDirectoryIsCheckedAgainstTheLimitsBeforeAnythingIsRead) {
    // 5000 bytes of one letter deflate to about 20: a ratio near 250.
    const std::string archive = zipBytes({{"a.bytes", std::string(5000, 'a')}, {"b.bytes", std::string(5000, 'b')}});
    // Every limit set here is exactly what the archive needs, so reaching a limit is still allowed
    // and lowering a single one by 1 must trip that check.
    BundleLimits roomy;
    roomy.maxArchiveBytes = archive.size();
    roomy.maxEntryBytes = 5000;
    roomy.maxTotalBytes = 10000;
    // Entries up to this size are exempt from the ratio check. At 5000 the letters pass despite a
    // ratio near 250; at 4999 the limit of 100 applies and they fail.
    roomy.ratioFreeBytes = 5000;
    struct Case {
        const char* label;
        BundleLimits limits;
        std::string error;
    };
    // Works on a copy, so each case differs from roomy in one limit only.
    auto with = [&](auto change) {
        BundleLimits limits = roomy;
        change(limits);
        return limits;
    };
    const Case cases[] = {
        {"archive", with([](BundleLimits& l) { --l.maxArchiveBytes; }),
         "the archive is " + std::to_string(archive.size()) + " bytes, beyond the limit of " +
             std::to_string(archive.size() - 1)},
        {"entry", with([](BundleLimits& l) { l.maxEntryBytes = 4999; }),
         "entry \"a.bytes\" is 5000 bytes, beyond the limit of 4999"},
        {"total", with([](BundleLimits& l) { l.maxTotalBytes = 9999; }), "contents exceed 9999 bytes"},
        {"ratio", with([](BundleLimits& l) { l.ratioFreeBytes = 4999; }),
         " to 5000 bytes, beyond the compression ratio limit of 100"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(BundleArchive::open(archive, c.limits, error)) << c.label;
        // A substring is enough because the ratio message also contains the compressed size, which
        // depends on the compressor.
        EXPECT_THAT(error, ::testing::HasSubstr(c.error)) << c.label;
    }
    std::string error;
    auto opened = BundleArchive::open(archive, roomy, error);
    ASSERT_TRUE(opened) << error;
    ASSERT_EQ(opened->entries().size(), 2u);
    EXPECT_EQ(opened->entries()[1].name, "b.bytes");
    EXPECT_EQ(opened->entries()[1].size, 5000u);
    EXPECT_EQ(opened->read(opened->entries()[1], error), std::string(5000, 'b'));
}

TEST(AssetBundle, ABombIsRefusedFromItsDirectoryWithThePhoneSizedLimits) {
    TempDir dir;
    const auto path = (dir / "bomb.bundle").string();
    // Two mebibytes of zeros deflate to a few kilobytes, far beyond a ratio of 100, so the default
    // limits refuse the whole bundle, "ok.txt" included.
    writeZip(path, {{"ok.txt", "fine"}, {"big.bytes", std::string(std::size_t(2) << 20, '\0')}});
    LogCapture log;
    auto request = loadAndWait(path);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->bundle(), nullptr);
    EXPECT_THAT(request->error(), ::testing::HasSubstr("entry \"big.bytes\" expands from "));
    EXPECT_TRUE(log.contains(LogLevel::Error, "asset bundle " + path + ": " + request->error()));

    // The limits apply to the whole process, so the old ones are kept and put back at the end. The
    // check in between is an EXPECT, which lets the test go on to restore them even if it fails.
    const BundleLimits defaults = AssetBundle::limits();
    BundleLimits small = defaults;
    small.maxEntryBytes = 1000;
    AssetBundle::setLimits(small);
    writeZip(path, {{"big.bytes", std::string(2000, 'x')}});
    EXPECT_EQ(loadAndWait(path)->error(), "entry \"big.bytes\" is 2000 bytes, beyond the limit of 1000");
    AssetBundle::setLimits(defaults);
}

TEST(AssetBundle, EntriesAreReadWhenLoadedSoABrokenOneCostsOnlyItself) {
    TempDir dir;
    const auto path = (dir / "broken.bundle").string();
    // Stored entries keep their text readable in the archive, so one byte can be changed without
    // touching any size or the directory.
    std::string archive = zipBytes({{"good.txt", "GOOD-CONTENT"}, {"bad.txt", "BAD-CONTENT"}}, /*stored=*/true);
    const auto at = archive.find("BAD-CONTENT");
    ASSERT_NE(at, std::string::npos);
    archive[at] = 'X';  // the checksum no longer matches
    testsupport::writeFile(path, archive);
    auto bundle = loadAndWait(path)->bundle();
    // Opening does not read the contents, so the damage goes unnoticed until "bad" itself is
    // loaded.
    ASSERT_NE(bundle, nullptr);
    auto good = bundle->loadAsset<TextAsset>("good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->text(), "GOOD-CONTENT");
    LogCapture log;
    EXPECT_EQ(bundle->loadAsset("bad"), nullptr);
    EXPECT_TRUE(log.containsSubstring("asset bundle " + path + ": cannot read entry \"bad.txt\": "));
    bundle->unload();
}
