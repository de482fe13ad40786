// `quillmoor pack`: the release files a content publisher gets, and the refusals.
#include "SigningKeys.h"

#include "engine/base/Md5.h"
#include "hotupdate/ManifestSignature.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>


namespace quillmoor {
namespace {

// Arguments go into the command line as written, so callers put the single quotes around paths
// themselves. The return value is the program's exit status, and the output is handed over only
// when asked for.
int pack(const std::string& arguments, std::string* output = nullptr) {
    auto outcome = testsupport::runCommand(std::string(QM_PROGRAM) + " pack " + arguments);
    if (output) *output = outcome.output;
    return outcome.status;
}

TEST(PackProgram, WritesManifestVersionAndSignatureOfTheFolder) {
    testsupport::TempDir dir;
    const auto release = dir / "release";
    testsupport::writeFile(release / "lua/b.lua", "bb()");
    testsupport::writeFile(release / "a.txt", "");
    // Leftovers of an earlier packing: both must be replaced, and neither may be listed in the new
    // manifest.
    testsupport::writeFile(release / "files.txt", "stale|x|1\n");
    testsupport::writeFile(release / "version.txt", "0.0.0.1");
    // The key lies beside the release folder, not in it, so it cannot end up among the packed
    // files.
    testsupport::writeFile(dir / "key.pem", testkeys::kPrivateKey);
    const std::string folder = "'" + release.string() + "'";

    std::string output;
    ASSERT_EQ(pack(folder + " --version 1.2.3.4 --sign '" + (dir / "key.pem").string() + "'", &output), 0) << output;
    const std::string manifest = testsupport::readFile(release / "files.txt");
    // One line per file, as path, MD5 and size in bytes, sorted by path although lua/b.lua was
    // written first. The empty a.txt is still listed, with size 0, and "bb()" gives 4.
    EXPECT_EQ(manifest, "a.txt|" + engine::md5Hex("") + "|0\nlua/b.lua|" + engine::md5Hex("bb()") + "|4\n");
    EXPECT_EQ(testsupport::readFile(release / "version.txt"), "1.2.3.4");
    EXPECT_TRUE(verifyManifestSignature(testkeys::kPublicKey, manifest, testsupport::readFile(release / "files.txt.sig")));

    // Packing again without a key drops the signature, which would no longer match.
    ASSERT_EQ(pack(folder + " --version 1.2.3.5"), 0);
    EXPECT_FALSE(std::filesystem::exists(release / "files.txt.sig"));
    EXPECT_EQ(testsupport::readFile(release / "files.txt"), manifest);
}

TEST(PackProgram, RefusesWhatTheUpdateCouldNotUse) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir / "ok/a.lua", "a()");
    // On a POSIX file system this is a single file name that contains a backslash, not a folder
    // and a file.
    testsupport::writeFile(dir / "bad/back\\slash.lua", "a()");
    testsupport::writeFile(dir / "notakey.pem", "hello");
    struct Case {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"'" + (dir / "ok").string() + "' --version 1.2.3", "is not four integers"},
        {"'" + (dir / "bad").string() + "' --version 1.2.3.4", "contains a backslash"},
        {"'" + (dir / "ok").string() + "' --version 1.2.3.4 --sign '" + (dir / "notakey.pem").string() + "'",
         "the signing key cannot be used"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(pack(c.arguments, &output), 1) << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    // Two of the refused runs used this folder, one with a three-part version and one with an
    // unusable key. Neither may leave a manifest behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "ok/files.txt"));
}

// Editor and system leftovers, and what the publisher excludes, stay out of the release; a Lua
// file that does not compile stops the packing with its file, line and message.
TEST(PackProgram, LeavesOutLeftoversAndRefusesLuaThatDoesNotCompile) {
    testsupport::TempDir dir;
    const auto release = dir / "release";
    // Of these ten files only lua/main.lua and art/keep.png belong in the release. The .git
    // folders at both depths, the .swp and ~ files and .DS_Store must drop out without any pattern
    // naming them. The shared text is valid Lua, so main.lua compiles.
    for (const char* file : {"lua/main.lua", "lua/.git/HEAD", ".git/config", "lua/main.lua.swp", "lua/main.lua~",
                             "ui/.DS_Store", "art/draft.psd", "art/keep.png", "notes/todo.txt", "docs/a.md"})
        testsupport::writeFile(release / file, "x = 1");
    // Also covers the format of the ignore file: a comment line, an empty line, blanks around a
    // pattern, and a trailing slash that names a whole folder.
    testsupport::writeFile(release / ".packignore", "# sources of the art\n*.psd\n\n  notes/  \n");
    const std::string folder = "'" + release.string() + "'";
    std::string output;
    ASSERT_EQ(pack(folder + " --version 1.0.0.1 --exclude 'docs/*.md'", &output), 0) << output;
    const std::string manifest = testsupport::readFile(release / "files.txt");
    // The .packignore file is not listed either. Each size is 5, the length of "x = 1".
    EXPECT_EQ(manifest, "art/keep.png|" + engine::md5Hex("x = 1") + "|5\nlua/main.lua|" + engine::md5Hex("x = 1") + "|5\n");

    testsupport::writeFile(release / "lua/broken.lua", "local a =\nfunction(");
    EXPECT_EQ(pack(folder + " --version 1.0.0.2", &output), 1);
    EXPECT_NE(output.find("lua/broken.lua:2:"), std::string::npos) << output;
    EXPECT_EQ(testsupport::readFile(release / "version.txt"), "1.0.0.1");  // nothing was written
}

}  // namespace
}  // namespace quillmoor
