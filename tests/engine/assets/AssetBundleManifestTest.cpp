/*
 * Checks how a JSON manifest of asset bundles is parsed, queried, refused and loaded. One text,
 * kSet, serves both the query test, which parses it directly, and the loading test, which writes
 * it to a plain file and packs it into a zip bundle. Direct parsing reports the reason for a
 * refusal through an error string. The loaders return null instead and put the reason in the log,
 * so the loading test captures the log.
 */
#include "engine/assets/AssetBundleManifest.h"

#include "engine/assets/AssetBundle.h"
#include "engine/base/Log.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace engine;
using testsupport::TempDir;

namespace {

using Names = std::vector<std::string>;

// Same digits as the upper-case hash of "ui" in kSet, so comparing that bundle's hash with this
// constant shows that parsing lowers the case.
const char* const kHashA = "0123456789abcdef0123456789abcdef";
// The graph has a shared branch: ui needs fonts and shared, fonts needs shared, shared needs base.
// Bundles are named as dependencies before their own entries appear, so names can be checked only
// once the whole object is known. "base" leaves the dependencies key out and "battle" has an empty
// list; both are valid.
const std::string kSet = std::string(R"({"bundles": {
    "ui":      {"hash": "0123456789ABCDEF0123456789ABCDEF", "dependencies": ["fonts", "shared"]},
    "fonts":   {"hash": ")") + kHashA + R"(", "dependencies": ["shared"]},
    "shared":  {"hash": ")" + kHashA + R"(", "dependencies": ["base"]},
    "base":    {"hash": ")" + kHashA + R"("},
    "battle":  {"hash": ")" + kHashA + R"(", "dependencies": []}
}})";

std::shared_ptr<AssetBundleManifest> parsed(std::string_view json, std::string& error) {
    return AssetBundleManifest::parse("set", json, error);
}

}  // namespace

TEST(AssetBundleManifest, AnswersForItsBundles) {
    std::string error;
    auto manifest = parsed(kSet, error);
    ASSERT_NE(manifest, nullptr) << error;
    // Sorted by name, not in the order of the JSON, where "ui" comes first.
    EXPECT_EQ(manifest->allAssetBundles(), (Names{"base", "battle", "fonts", "shared", "ui"}));
    EXPECT_EQ(manifest->directDependencies("ui"), (Names{"fonts", "shared"}));
    // The deepest first, "shared" once although two paths reach it.
    EXPECT_EQ(manifest->allDependencies("ui"), (Names{"base", "shared", "fonts"}));
    EXPECT_EQ(manifest->allDependencies("battle"), Names{});
    EXPECT_EQ(manifest->assetBundleHash("ui"), kHashA);  // lower case
    // An unlisted name is not an error: each query answers with an empty value, the same as for a
    // bundle that needs nothing.
    for (const char* unknown : {"missing", ""}) {
        EXPECT_EQ(manifest->allDependencies(unknown), Names{});
        EXPECT_EQ(manifest->directDependencies(unknown), Names{});
        EXPECT_EQ(manifest->assetBundleHash(unknown), "");
    }
}

TEST(AssetBundleManifest, MalformedManifestsAreRefused) {
    // A valid hash member, so the cases that use it get past the hash check and fail on their
    // dependencies or their name.
    const std::string h = std::string("\"hash\": \"") + kHashA + "\"";
    // A bundle that is not an object gets the same message as a bad hash. The third hash case has
    // the full 32 characters but ends in "g", so length alone is not enough. A cycle is refused
    // whether it runs through a second bundle or is a bundle naming itself.
    const std::pair<std::string, std::string> cases[] = {
        {"{", "not JSON"},
        {"[]", "no \"bundles\" object"},
        {R"({"bundles": []})", "no \"bundles\" object"},
        {R"({"bundles": {"a": 1}})", "bundle \"a\": \"hash\" must be 32 hex digits"},
        {R"({"bundles": {"a": {"hash": "12"}}})", "bundle \"a\": \"hash\" must be 32 hex digits"},
        {R"({"bundles": {"a": {"hash": "0123456789abcdef0123456789abcdeg"}}})",
         "bundle \"a\": \"hash\" must be 32 hex digits"},
        {R"({"bundles": {"a": {)" + h + R"(, "dependencies": "b"}}})",
         "bundle \"a\": \"dependencies\" must be an array of bundle names"},
        {R"({"bundles": {"a": {)" + h + R"(, "dependencies": [3]}}})",
         "bundle \"a\": \"dependencies\" must be an array of bundle names"},
        {R"({"bundles": {"a": {)" + h + R"(, "dependencies": ["b"]}}})",
         "bundle \"a\" depends on \"b\", which is not listed"},
        {R"({"bundles": {"a": {)" + h + R"(, "dependencies": ["b"]}, "b": {)" + h + R"(, "dependencies": ["a"]}}})",
         "the dependencies of \"a\" lead back to it"},
        {R"({"bundles": {"a": {)" + h + R"(, "dependencies": ["a"]}}})", "the dependencies of \"a\" lead back to it"},
        {R"({"bundles": {"": {)" + h + R"(}}})", "a bundle without a name"},
    };
    for (const auto& [json, reason] : cases) {
        std::string error;
        EXPECT_EQ(parsed(json, error), nullptr) << json;
        EXPECT_EQ(error, reason) << json;
    }
}

TEST(AssetBundleManifest, LoadsFromAFileOrABundleEntryAndLogsARefusal) {
    TempDir dir;
    const std::string file = (dir / "bundles.manifest").string();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before loadFromFile reads it.
    std::ofstream(file) << kSet;
    auto fromFile = AssetBundleManifest::loadFromFile(file);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->allAssetBundles().size(), 5u);
    // Compares pointers: a second load of the same path hands out the object already held in
    // fromFile.
    EXPECT_EQ(AssetBundleManifest::loadFromFile(file), fromFile);

    LogCapture log;
    EXPECT_EQ(AssetBundleManifest::loadFromFile((dir / "none.manifest").string()), nullptr);
    EXPECT_TRUE(log.containsSubstring("bundle manifest " + (dir / "none.manifest").string() + " refused: "));

    const std::string bundlePath = (dir / "set.bundle").string();
    testsupport::writeZip(bundlePath, {{"set.manifest", kSet}, {"bad.manifest", "{\"bundles\": 3}"}});
    auto request = AssetBundle::loadFromFileAsync(bundlePath);
    // The load finishes in the background. The deadline turns a request that never completes into
    // a failed assertion below instead of a hanging test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto bundle = request->bundle();
    ASSERT_NE(bundle, nullptr) << request->error();
    auto fromBundle = bundle->loadAsset<AssetBundleManifest>("set");
    ASSERT_NE(fromBundle, nullptr);
    // Deepest first again: fonts needs shared, which needs base.
    EXPECT_EQ(fromBundle->allDependencies("fonts"), (Names{"base", "shared"}));
    EXPECT_EQ(bundle->loadAsset("set", AssetBundleManifest::kTypeName), fromBundle);
    // The entry is valid JSON, but its "bundles" is a number. The bundle itself stays usable, and
    // the log line names both the archive and the full entry name.
    EXPECT_EQ(bundle->loadAsset("bad"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "asset bundle " + bundlePath + ": cannot load \"bad.manifest\": no \"bundles\" object"));
    // A loaded bundle stays in a process-wide list until it is unloaded, and other tests may count
    // that list.
    bundle->unload();
}
