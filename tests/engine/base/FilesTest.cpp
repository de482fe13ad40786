/*
 * Exercises the file helpers against real files in a temporary folder made for each test. Text
 * reading strips or decodes byte order marks while byte reading does not, writes go through a
 * temporary file that must not remain, and failures surface as FileError with the path in the
 * message. Listings are relative to the folder asked for and sorted, so they can be compared as
 * whole vectors.
 */
#include "engine/base/Files.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
using testing::HasSubstr;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(Files, ReadTextDropsOnlyALeadingByteOrderMark) {
    TempDir dir;
    // Three mark bytes, six for "hello " and three more marks make 12 on disk; as text only the
    // first three go.
    writeFile(dir / "bom.txt", "\xEF\xBB\xBFhello \xEF\xBB\xBF");
    writeFile(dir / "plain.txt", "h\xC3\xA9");
    EXPECT_EQ(files::readText((dir / "bom.txt").string()), "hello \xEF\xBB\xBF");
    EXPECT_EQ(files::readText((dir / "plain.txt").string()), "h\xC3\xA9");
    // Bytes are returned as stored, mark included.
    EXPECT_EQ(files::readBytes((dir / "bom.txt").string()).size(), 12u);
}

TEST(Files, ReadTextDecodesUtf16AfterItsByteOrderMark) {
    TempDir dir;
    // The byte strings carry explicit lengths because they contain zeros, at which a plain literal
    // would end. In the seven-byte case 00 DC is a low surrogate with no partner, 68 00 is "h" and
    // the final 78 is half a unit, so the result is U+FFFD, "h", U+FFFD.
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // "hé" and U+1F600 (a surrogate pair), in both byte orders; broken units become U+FFFD.
    const Case cases[] = {
        {"little endian", std::string("\xFF\xFEh\0\xE9\0=\xD8\0\xDE", 10), "h\xC3\xA9\xF0\x9F\x98\x80"},
        {"big endian", std::string("\xFE\xFF\0h\0\xE9\xD8=\xDE\0", 10), "h\xC3\xA9\xF0\x9F\x98\x80"},
        {"lone surrogate and odd byte", std::string("\xFF\xFE\x00\xDCh\0x", 7), "\xEF\xBF\xBDh\xEF\xBF\xBD"},
        {"mark only", std::string("\xFE\xFF"), ""},
    };
    for (const auto& c : cases) {
        writeFile(dir / "text.txt", c.bytes);
        EXPECT_EQ(files::readText((dir / "text.txt").string()), c.text) << c.name;
    }
}

TEST(Files, WriteAtomicCreatesFoldersReplacesAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string target = (dir / "a/b/data.bin").string();
    files::writeAtomic(target, std::string("x\0y", 3));
    files::writeAtomic(target, "second");
    EXPECT_EQ(readFile(target), "second");
    // A temporary file left beside the target would show up as a second entry.
    EXPECT_EQ(files::listFilesRecursive((dir / "a").string()), std::vector<std::string>{"b/data.bin"});
}

// What a write cut short by a kill leaves is removed; this process's own writes, other names that
// merely look alike and anything in subfolders stay.
TEST(Files, StaleTemporaryFilesOfInterruptedWritesAreRemoved) {
    TempDir dir;
    const std::string own = "version.txt.tmp-" + std::to_string(::getpid()) + "-1";
    // A stale name has some text, then ".tmp-", a number, "-" and another number. The first two
    // fit and are removed. The own name fits as well but carries this process's id; the others
    // lack a numeric first part, any leading text or the last number, or sit in a subfolder.
    for (const std::string& name : std::vector<std::string>{"files.txt.tmp-999999999-0", "prefs.json.tmp-2-17", own, "notes.tmp-x-1",
                                   ".tmp-5-5", "files.txt.tmp-12-", "files.txt", "sub/files.txt.tmp-3-3"})
        writeFile(dir / name, "x");
    EXPECT_EQ(files::removeStaleTemporaryFiles(dir.path().string()), 2u);
    EXPECT_EQ(files::listFilesRecursive(dir.path().string()),
              (std::vector<std::string>{".tmp-5-5", "files.txt", "files.txt.tmp-12-", "notes.tmp-x-1",
                                        "sub/files.txt.tmp-3-3", own}));
    // A folder that does not exist counts as nothing to remove, not as an error.
    EXPECT_EQ(files::removeStaleTemporaryFiles((dir / "missing").string()), 0u);
}

TEST(Files, WriteAtomicIntoAFileInPlaceOfAFolderFailsNamingThePath) {
    TempDir dir;
    // An ordinary file stands where the target's folder would have to be, so that folder cannot be
    // created.
    writeFile(dir / "blocker", "");
    try {
        files::writeAtomic((dir / "blocker/x.txt").string(), "x");
        FAIL() << "expected a FileError";
    } catch (const FileError& e) {
        EXPECT_THAT(e.what(), HasSubstr((dir / "blocker").string()));
    }
}

TEST(Files, ErrorsNameThePathAndTheReason) {
    TempDir dir;
    const std::string missing = (dir / "nothing.txt").string();
    // Turns a call into the text of the FileError it throws, or "no error" if it returns. An
    // exception of another type passes through and fails the test.
    auto messageOf = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const FileError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(messageOf([&] { files::readText(missing); }),
              "cannot open " + missing + ": No such file or directory");
    EXPECT_THAT(messageOf([&] { files::readBytes(dir.path().string()); }), HasSubstr("Is a directory"));
    EXPECT_THAT(messageOf([&] { files::fileSize(missing); }), HasSubstr(missing + ": No such file"));
    // The source is what is missing, so its path must be in the message, not just the target's.
    EXPECT_THAT(messageOf([&] { files::copyFile(missing, (dir / "to").string()); }), HasSubstr(missing));
    EXPECT_THAT(messageOf([&] { files::listFilesRecursive(missing); }), HasSubstr(missing));
}

TEST(Files, QueriesCopiesAndRemovals) {
    TempDir dir;
    writeFile(dir / "src/one.txt", "12345");
    writeFile(dir / "src/deep/z.lua", "");
    writeFile(dir / "src/deep/a.lua", "a");
    const std::string src = (dir / "src").string();

    EXPECT_TRUE(files::exists(src));
    // exists accepts files and folders alike; isFile is false for a folder.
    EXPECT_FALSE(files::isFile(src));
    EXPECT_TRUE(files::isDirectory(src));
    EXPECT_TRUE(files::isFile(src + "/one.txt"));
    EXPECT_EQ(files::fileSize(src + "/one.txt"), 5u);
    EXPECT_EQ(files::fileSize(src + "/deep/z.lua"), 0u);
    EXPECT_EQ(files::listFilesRecursive(src),
              (std::vector<std::string>{"deep/a.lua", "deep/z.lua", "one.txt"}));

    files::createDirectories((dir / "dst").string());
    // The old target is longer than the source, so the copy has to cut it down to exactly five
    // bytes.
    writeFile(dir / "dst/one.txt", "old content that is longer");
    files::copyFile(src + "/one.txt", (dir / "dst/one.txt").string());
    EXPECT_EQ(readFile(dir / "dst/one.txt"), "12345");

    files::removeAll(src);
    files::removeAll(src);  // already gone: fine
    EXPECT_FALSE(files::exists(src));
}

// Only the last dot of the last path component starts an extension, and not when it is that
// component's first character. So "Hero.tar.gz" loses just ".gz", and the dot in "lua.d/main"
// belongs to the folder.
TEST(Files, NamesAndExtensionsOfPaths) {
    struct Case {
        const char* path;
        const char* name;
        const char* withoutExtension;
    } cases[] = {
        {"ui/Hero.prefab", "Hero.prefab", "ui/Hero"},
        {"Hero.tar.gz", "Hero.tar.gz", "Hero.tar"},
        {"lua.d/main", "main", "lua.d/main"},
        {".hidden", ".hidden", ".hidden"},
        {"ui/.hidden", ".hidden", "ui/.hidden"},
        {"ui/", "", "ui/"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files::fileNameOf(c.path), c.name);
        EXPECT_EQ(files::withoutExtension(c.path), c.withoutExtension);
    }
}
