/*
 * Compares digests with known values, then checks that hashing a file gives the same digest as
 * hashing its bytes in memory. The last test watches the file through inotify while it is hashed,
 * to prove that it is opened for reading only, and checks the error for a missing file.
 */
#include "engine/base/Md5.h"

#include "engine/base/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/inotify.h>
#include <unistd.h>

using namespace engine;

TEST(Md5, MatchesTheReferenceSuite) {
    struct Case {
        std::string input, digest;
    };
    // The longer inputs test the padding: 62 bytes plus the marker byte and the 8-byte length
    // exceed one 64-byte block, and 80 bytes fill a block before padding starts.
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
    // Stepping by 31, an odd number, goes through all 256 byte values, zero included, before
    // repeating.
    for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>(i * 31 + 7));  // several chunks
    for (const std::string& bytes : {std::string(), std::string("\0\xff\x80", 3), big}) {
        const auto path = (dir / "f.bin").string();
        testsupport::writeFile(path, bytes);
        EXPECT_EQ(md5HexOfFile(path), md5Hex(bytes)) << bytes.size() << " bytes";
    }
}

// Root reads and writes any file whatever its mode, so the mode alone proves nothing there: the
// file's inotify events tell how it was opened (a reader's close is IN_CLOSE_NOWRITE).
TEST(Md5, FileIsOpenedForReadingOnlyAndMissingFileNamesThePath) {
    testsupport::TempDir dir;
    const auto path = (dir / "ro.txt").string();
    testsupport::writeFile(path, "abc");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    // The watch is placed after the test has written the file, so that write's own close is not
    // among the events. Non-blocking mode makes the read below fail at once, instead of hanging,
    // if nothing opened the file.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);

    EXPECT_EQ(md5HexOfFile(path), "900150983cd24fb0d6963f7d28e17f72");

    alignas(inotify_event) char events[4096];
    const ssize_t n = read(watch, events, sizeof events);
    close(watch);
    ASSERT_GT(n, 0) << "the file was never opened";
    uint32_t seen = 0;
    // Events vary in length: a fixed header followed by len bytes of name. Stepping by the
    // header's size alone would misread the next event whenever a name is present.
    for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        seen |= event->mask;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    EXPECT_TRUE(seen & IN_CLOSE_NOWRITE);
    // This event follows the close of any descriptor opened for writing, even if nothing was
    // written through it.
    EXPECT_FALSE(seen & IN_CLOSE_WRITE) << "the file was opened for writing";

    const auto missing = (dir / "none").string();
    try {
        md5HexOfFile(missing);
        FAIL() << "expected a FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open " + missing + ": No such file or directory");
    }
}
