// The control formats: version rule, manifest lines and paths, the update-control file, which
// URLs may serve content, and manifest signatures.
#include "hotupdate/ContentPacker.h"
#include "hotupdate/ContentVersion.h"
#include "hotupdate/Manifest.h"
#include "hotupdate/ManifestSignature.h"
#include "hotupdate/UpdateControl.h"
#include "hotupdate/UrlPolicy.h"

#include "engine/base/Md5.h"
#include "SigningKeys.h"

#include <gtest/gtest.h>

namespace quillmoor {
namespace {

using V = VersionVerdict;

// Checks the parsing and decision functions of the hot update on texts held in memory, with no
// server or disk. Most tests walk a table of inputs and print the failing entry. Two conventions
// run side by side: parsers give an empty result for bad input, while the refuse functions give a
// true value when they reject something. Results also feed later steps: a parsed local manifest
// goes into planUpdate, and a signature made by signManifest goes into verifyManifestSignature.
TEST(VersionRule, ComparesComposedValueThenFourthField) {
    struct Case {
        const char* local;
        const char* server;
        V verdict;
    } cases[] = {
        {"1.2.3.9", "1.2.4.0", V::ApplicationOutdated},
        {"1.2.3.9", "1.2.3.10", V::ContentUpdate},  // fourth fields compared as numbers
        {"1.2.4.0", "1.2.3.9", V::NoContentUpdate},
        {"1.2.3.4", "1.2.3.4\r", V::NoContentUpdate},
        {"1.2.3.5", "1.2.3.4", V::NoContentUpdate},
        {"0.0.99.0", "0.1.0.0", V::ApplicationOutdated},  // 9900 < 10000
        // 1.0.100.0 composes to the same value as 1.1.0.0: only the fourth field decides.
        {"1.0.100.1", "1.1.0.2", V::ContentUpdate},
        {" 1 . 2 . 3 . 4 ", "1.2.3.5", V::ContentUpdate},
        // 2148 × 1000000 wraps past 2^31 to a negative value, below every unwrapped one.
        {"2148.0.0.0", "2147.0.0.0", V::ApplicationOutdated},
        {"2147.0.0.0", "2148.0.0.0", V::NoContentUpdate},
        {"2148.0.0.1", "2148.0.0.2", V::ContentUpdate},
        {"4295.0.0.0", "1.0.0.0", V::ApplicationOutdated},  // wraps all the way round to 32704
    };
    // The values fit a × 1000000 + b × 10000 + c × 100, so 1.2.3 gives 1020300. A smaller local
    // value means the application is outdated, a larger one means no update, and equal values
    // leave the decision to the fourth field.
    for (const auto& c : cases) {
        auto local = ContentVersion::parse(c.local);
        auto server = ContentVersion::parse(c.server);
        // Has to stop the test, as the next line dereferences both results.
        ASSERT_TRUE(local && server) << c.local << " / " << c.server;
        EXPECT_EQ(compareVersions(*local, *server), c.verdict) << c.local << " against " << c.server;
    }
    // 2148000000 − 4294967296 = −2146967296. The table above has already parsed this text, so the
    // result is not empty here.
    EXPECT_EQ(ContentVersion::parse("2148.0.0.0")->composed(), -2146967296);
}

TEST(VersionRule, RefusesTextsThatAreNotFourIntegers) {
    // Each field must fit a signed 32-bit integer by itself: 2147483648 is one too many. 2148 does
    // fit, so 2148.0.0.0 parses and wraps only when it is composed.
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "1.2.x.4", "1..3.4", "1.2.3.", "2147483648.0.0.0", "1.2.3.4a",
                             "0x1.2.3.4"})
        EXPECT_FALSE(ContentVersion::parse(text)) << '"' << text << '"';
    // A sign and a trailing line end are accepted, unlike trailing letters.
    auto negative = ContentVersion::parse("-1.+2.3.4\r\n");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->a, -1);
    EXPECT_EQ(negative->b, 2);
}

TEST(ManifestLines, SplitsFieldsAndToleratesCarriageReturnInSize) {
    auto line = splitManifestLine("lua/a.lua|0123|42\r");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->path, "lua/a.lua");
    EXPECT_EQ(line->digest, "0123");
    EXPECT_EQ(parseManifestSize(line->size), 42);
    EXPECT_FALSE(splitManifestLine(""));
    EXPECT_FALSE(splitManifestLine("no separator"));
    // Two fields still make a valid line. The caller must look at hasSize before it relies on the
    // size.
    auto shortLine = splitManifestLine("a|d");
    ASSERT_TRUE(shortLine);
    EXPECT_FALSE(shortLine->hasSize);
    // The whole field must be a number; it is not read as 12 up to the first letter.
    EXPECT_FALSE(parseManifestSize("12k"));
    // This is 2^53 + 1, the first whole number a double cannot hold; by way of a double it would
    // become 9007199254740992.
    EXPECT_EQ(parseManifestSize("9007199254740993"), 9007199254740993LL);  // 64-bit, no rounding
}

TEST(ManifestPaths, RefusesPathsThatCouldWriteOutsideTheContentFolder) {
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a/..", "a\\b", "a//b", "a/", "files.txt",
                            "version.txt", "files.txt.sig", ".staging/a", "a\tb"})
        EXPECT_TRUE(refuseContentPath(bad)) << '"' << bad << '"';
    // The length is given because a plain literal would end at the zero byte and leave "a", which
    // is a valid path.
    EXPECT_TRUE(refuseContentPath(std::string("a\0b", 3)));
    // Only a segment that is exactly ".." is refused, not one that merely contains dots, and
    // files.txt is reserved only at the top of the content folder.
    for (const char* good : {"a", "lua/framework/luaMain.lua", "..a/b..", "my file #1?.txt", "lua/files.txt"})
        EXPECT_FALSE(refuseContentPath(good)) << good;
}

TEST(ManifestPaths, PercentEncodesEachSegment) {
    // The slash stays as separator, while "#" and "?" must be encoded, or a URL would end its path
    // there.
    EXPECT_EQ(percentEncodePath("lua/a b#1?.lua"), "lua/a%20b%231%3F.lua");
    // A "%" in a name is encoded too, so that it is not taken for an escape. The ü becomes its two
    // UTF-8 bytes.
    EXPECT_EQ(percentEncodePath("100%/ü"), "100%25/%C3%BC");
    EXPECT_EQ(percentEncodePath("A-z_0.9~"), "A-z_0.9~");
}

TEST(ManifestDigests, CompareHexWithoutCaseAndSurroundingSpace) {
    const std::string md5 = engine::md5Hex("abc");
    EXPECT_TRUE(digestMatches(md5, md5));
    std::string upper = md5;
    // The cast to unsigned char matters because toupper is undefined for negative values other
    // than EOF.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(digestMatches(" " + upper + "\r", md5));
    EXPECT_FALSE(digestMatches(md5.substr(1), md5));
    // A missing digest counts as a mismatch, not as nothing to check.
    EXPECT_FALSE(digestMatches("", md5));
}

TEST(ManifestComparison, PlansNewAndChangedFilesInServerOrder) {
    std::string error;
    // The file onlyLocal is absent from the server's text and must not appear in the plan. The
    // digest bb meets BB below: planning compares digests as written, whereas digestMatches
    // ignores case.
    auto local = LocalManifest::parse("same|aa|1\nchanged|bb|2\nonlyLocal|cc|3\n", &error);
    ASSERT_TRUE(local) << error;
    const std::string server =
        "new/file.lua|dd|1048576\r\nsame|aa|1\nchanged|BB|1048576\n\nchanged|BB|1048576\nno separator\n";
    auto plan = planUpdate(*local, server, &error);
    ASSERT_TRUE(plan) << error;
    ASSERT_EQ(plan->files.size(), 2u);  // the repeated path once; a digest differing in case counts as changed
    EXPECT_EQ(plan->files[0].path, "new/file.lua");
    EXPECT_EQ(plan->files[1].path, "changed");
    // Two files of 1048576 bytes each; the repeated line for "changed" is not added a second time.
    EXPECT_EQ(plan->totalSize, 2097152);
    EXPECT_EQ(plan->serverFileInfos.size(), 7u);  // split at "\n", the final empty piece included
    // The lines are kept as received, carriage return included, and unusable ones are kept too.
    EXPECT_EQ(plan->serverFileInfos[0], "new/file.lua|dd|1048576\r");
}

TEST(ManifestComparison, RefusesManifestsThatCannotBeFollowed) {
    std::string error;
    // This manifest does not know b, so the lines about b below mean a download, and a download
    // needs a valid size.
    auto local = LocalManifest::parse("a|aa|1\n", &error);
    ASSERT_TRUE(local);
    struct Case {
        const char* server;
        const char* reason;
    } cases[] = {
        {"b|bb\n", "has no size"},
        {"b|bb|12k\n", "not a number"},
        {"b|bb|1\nb|cc|1\n", "different digests"},
    };
    for (const auto& c : cases) {
        // Cleared so that the message of an earlier case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(planUpdate(*local, c.server, &error)) << c.server;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // An unchanged line needs no size: it is not downloaded.
    EXPECT_TRUE(planUpdate(*local, "a|aa\n", &error));
    // A local manifest may not repeat a path, and the message counts lines from 1.
    EXPECT_FALSE(LocalManifest::parse("a|1|1\nb|2|2\na|3|3\n", &error));
    EXPECT_NE(error.find("line 3 repeats the path a"), std::string::npos) << error;
}

TEST(UpdateControlFile, ReadsThePlatformsLines) {
    // Each pair of lines holds the Android value first and the iOS value second: versions, base
    // URLs, packages. Desktop and WindowsEditor read the Android lines.
    const std::string text = "1.0.0.2\r\n1.0.0.3\r\nhttps://cdn/android\r\nhttps://cdn/ios\r\npkgA\r\npkgI";
    std::string error;
    for (auto platform : {engine::Platform::Android, engine::Platform::Desktop, engine::Platform::WindowsEditor}) {
        auto info = parseUpdateControl(text, platform, &error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->serverVersion, "1.0.0.2\r");  // the version line stays as received
        EXPECT_EQ(info->baseUrl, "https://cdn/android");
    }
    auto ios = parseUpdateControl(text, engine::Platform::IPhone, &error);
    ASSERT_TRUE(ios);
    EXPECT_EQ(ios->serverVersion, "1.0.0.3\r");
    EXPECT_EQ(ios->baseUrl, "https://cdn/ios");
    // The text is complete, yet this platform has no lines in it and is refused.
    EXPECT_FALSE(parseUpdateControl(text, engine::Platform::MacEditor, &error));
    // The empty piece after the last "\n" counts as a line, which is how three line ends make the
    // 4 in the message.
    EXPECT_FALSE(parseUpdateControl("1.0.0.2\n\nhttps://cdn/android\n", engine::Platform::Desktop, &error));
    EXPECT_NE(error.find("4 lines, 5 are needed"), std::string::npos) << error;
    // Five lines are enough for the Android side but not here, where the package line would be the
    // sixth.
    EXPECT_FALSE(parseUpdateControl("1\n2\n3\n4\n5", engine::Platform::IPhone, &error));
}

TEST(UpdateUrls, AllowOnlyCheckedChannels) {
    struct Case {
        const char* url;
        bool allowInsecure;
        const char* parent;
        bool refused;
    } cases[] = {
        {"https://cdn.example/c", false, "", false},
        {"file:///srv/update", false, "", false},
        {"http://127.0.0.1:8080/c", false, "", false},
        {"http://127.9.0.3/c", false, "", false},
        {"http://localhost/c", false, "", false},
        {"http://[::1]:80/c", false, "", false},
        {"http://user@127.0.0.1/c", false, "", false},
        {"http://cdn.example/c", false, "", true},
        {"http://127.0.0.1.evil.example/c", false, "", true},
        {"http://127.0.0.1@evil.example/c", false, "", true},
        {"http://cdn.example/c", true, "", false},
        {"http://127.0.0.1/c", false, "https://cdn.example/update_control.txt", true},  // no downgrade
        {"https://cdn.example/c", false, "http://127.0.0.1/update_control.txt", false},
        {"ftp://cdn.example/c", true, "", true},
        {"gopher://x/c", true, "", true},
        {"cdn.example/c", true, "", true},
        {"https:///c", false, "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<bool>(refuseUpdateUrl(c.url, c.allowInsecure, c.parent)), c.refused)
            << c.url << " from " << c.parent;
    // The list holds just the URL's own scheme, in lower case.
    EXPECT_EQ(allowedSchemesFor("https://a/b"), std::vector<std::string>{"https"});
    EXPECT_EQ(allowedSchemesFor("FILE:///a"), std::vector<std::string>{"file"});
}

TEST(ManifestSignatures, VerifyOnlyTheSignedBytesUnderTheRightKey) {
    const std::string manifest = "a|0cc175b9c0f1b6a831c399e269772661|1\n";
    std::string signature = signManifest(testkeys::kPrivateKey, manifest);
    // Stops the test on a wrong length, since substr(1) below would throw on an empty signature.
    ASSERT_EQ(signature.size(), 64u);
    EXPECT_TRUE(verifyManifestSignature(testkeys::kPublicKey, manifest, signature));
    EXPECT_FALSE(verifyManifestSignature(testkeys::kPublicKey, manifest + "b|x|1\n", signature));
    EXPECT_FALSE(verifyManifestSignature(testkeys::kOtherPublicKey, manifest, signature));
    // A signature of the wrong length gives false like any mismatch; exceptions are kept for keys
    // that cannot be used, as below.
    EXPECT_FALSE(verifyManifestSignature(testkeys::kPublicKey, manifest, signature.substr(1)));
    EXPECT_THROW(checkPublicKey("not a key"), SignatureError);
    // A key of another kind is refused as well, even though it is a key.
    EXPECT_THROW(checkPublicKey(testkeys::kRsaPublicKey), SignatureError);
    EXPECT_THROW(signManifest(testkeys::kPublicKey, manifest), SignatureError);
}

}  // namespace
}  // namespace quillmoor

namespace quillmoor {
namespace {

TEST(PackExclusions, PatternsMatchNamesAnywhereFoldersOrPathsFromTheTop) {
    // A pattern without a slash is matched against the whole name at any depth, so *.swp does not
    // take a.swp.lua. A slash at the end asks for a folder at any depth. A slash at the start or
    // in the middle ties the pattern to the top, and /docs then takes everything below that
    // folder.
    const struct {
        const char* path;
        const char* pattern;
        bool excluded;
    } cases[] = {
        {"lua/a.swp", "*.swp", true},        {"a.swp.lua", "*.swp", false},
        {".git/config", ".git/", true},      {"lua/.git/HEAD", ".git/", true},
        {"lua/.git", ".git/", false},        // a file of that name is no folder
        {"art/x.psd", "art/*.psd", true},    {"lua/art/x.psd", "art/*.psd", false},
        {"art/sub/x.psd", "art/*.psd", false},  // `*` stays inside a folder name
        {"notes/a/b.txt", "notes/", true},   {"docs/a.md", "/docs", true},
        {"ui/.DS_Store", ".DS_Store", true}, {"lua/main.lua~", "*~", true},
    };
    // Each pattern is passed as a list of one, so no other pattern can affect the result.
    for (const auto& c : cases) EXPECT_EQ(isExcludedFromPack(c.path, {c.pattern}), c.excluded) << c.path << " / " << c.pattern;
}

}  // namespace
}  // namespace quillmoor
