#include "engine/base/Md5.h"

#include "engine/base/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;

TEST(Md5, MatchesTheReferenceSuite) {
    struct Case {
        std::string input, digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5Hex(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, FileDigestEqualsTheDigestOfItsBytesAcrossChunks) {
    testsupport::TempDir dir;
    std::string big;
    for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>(i * 31 + 7));  // several chunks
    for (const std::string& bytes : {std::string(), std::string("\0\xff\x80", 3), big}) {
        const auto path = (dir / "f.bin").string();
        testsupport::writeFile(path, bytes);
        EXPECT_EQ(md5HexOfFile(path), md5Hex(bytes)) << bytes.size() << " bytes";
    }
}

TEST(Md5, ReadOnlyFileIsDigestedAndMissingFileNamesThePath) {
    testsupport::TempDir dir;
    const auto path = (dir / "ro.txt").string();
    testsupport::writeFile(path, "abc");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    EXPECT_EQ(md5HexOfFile(path), "900150983cd24fb0d6963f7d28e17f72");

    const auto missing = (dir / "none").string();
    try {
        md5HexOfFile(missing);
        FAIL() << "expected a FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open " + missing + ": No such file or directory");
    }
}
