/*
 * Reads, writes, lists and removes files, with POSIX calls where descriptors and flushing matter
 * and std::filesystem elsewhere. The std::filesystem calls are given an error_code, and the fail
 * overloads turn errors into FileError. writeAtomic and removeStaleTemporaryFiles depend on one
 * naming pattern: the names the first makes must stay readable to temporaryFileOwner, or leftovers
 * are no longer found.
 */
#include "engine/base/Files.h"

#include "engine/base/Utf8Encode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace engine::files {
namespace {

// The error number comes in by value, since building the message could itself change errno.
[[noreturn]] void fail(std::string_view what, const std::string& path, int error) {
    throw FileError(std::string(what) + " " + path + ": " + std::strerror(error));
}

[[noreturn]] void fail(std::string_view what, const std::string& path, const std::error_code& ec) {
    throw FileError(std::string(what) + " " + path + ": " + ec.message());
}

// Lets an errno value stand in where a std::filesystem test said no without setting an error of
// its own.
std::error_code errorCode(int error) { return {error, std::generic_category()}; }

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Gives up ownership and leaves -1 behind, so the destructor closes nothing and get() shows
    // that the descriptor is gone.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// write may take fewer bytes than offered, so the written part is cut off and the rest offered
// again: if 6 of 10 bytes go out, the next call gets the last 4. A call interrupted by a signal is
// repeated.
void writeAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", path, errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

std::string_view fileNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view withoutExtension(std::string_view path) {
    const size_t start = path.size() - fileNameOf(path).size();
    // Searches the whole path, so the dot may lie in a folder's name; comparing with the file
    // name's start rules that out. For "dir/a.tar.gz" the start is 4 and the last dot 9, which
    // gives "dir/a.tar".
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot <= start ? path : path.substr(0, dot);
}

std::string_view stripByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

std::string readBytes(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("cannot open", path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) fail("cannot read", path, errno);
    // Opening a folder read-only succeeds on POSIX systems, so it is turned away here with a clear
    // reason.
    if (S_ISDIR(info.st_mode)) fail("cannot read", path, EISDIR);
    std::string bytes;
    // The reported size is only a hint for the allocation. The loop reads until read returns 0, so
    // a file that reports size 0 or grows meanwhile is still read to its end.
    if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read", path, errno);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

namespace {

// UTF-16 after its byte-order mark, as UTF-8; a unit that cannot be decoded becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    // Reads the two bytes at i and i + 1, so callers must make sure that both exist.
    auto unit = [&](size_t i) -> char32_t {
        auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        return static_cast<char32_t>((hi << 8) | lo);
    };
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // A surrogate pair carries ten bits in each half: D83D DE00 becomes 0x10000 +
                // 0xF400 + 0x200 = 0x1F600. The extra step here and the loop's own step together
                // skip both units.
                appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner is replaced alone; the unit after it is then decoded in
        // its own right.
        appendUtf8(out, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    if (i < bytes.size()) appendUtf8(out, 0xFFFD);  // an odd byte at the end
    return out;
}

}  // namespace

// Without a known mark the bytes come back unchanged, and nothing checks that they are valid
// UTF-8.
std::string readText(const std::string& path) {
    std::string bytes = readBytes(path);
    if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.erase(0, 3);
    // A UTF-16 byte-order mark is honoured: the text is decoded and comes back as UTF-8.
    if (bytes.starts_with("\xFF\xFE")) return utf16ToUtf8(std::string_view(bytes).substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return utf16ToUtf8(std::string_view(bytes).substr(2), true);
    return bytes;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";

// The process id in a name that writeAtomic made ("NAME.tmp-PID-N"), or 0.
long temporaryFileOwner(std::string_view name) {
    // The last mark counts, so a target whose own name contains the mark still parses.
    // "save.dat.tmp-4711-0" leaves "4711-0" after the mark and yields 4711.
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    std::string_view rest = name.substr(mark + kTemporaryMark.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
    auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // At most nine digits are accepted, which fits even a 32-bit long, so stol cannot throw for a
    // number out of range.
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
    return std::stol(std::string(rest.substr(0, dash)));
}

}  // namespace

void writeAtomic(const std::string& path, std::string_view bytes) {
    fs::path target(path);
    if (target.has_parent_path()) createDirectories(target.parent_path().string());
    static std::atomic<unsigned> counter{0};
    // The process id keeps processes apart and the counter keeps calls within one process apart,
    // so simultaneous writes to the same path use different temporary files.
    const std::string temp = path + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) fail("cannot create", temp, errno);
    try {
        writeAll(fd.get(), bytes, temp);
        // Flushed before the rename; otherwise a crash could leave the final name on content that
        // had not reached the disk.
        if (::fsync(fd.get()) != 0) fail("cannot flush", temp, errno);
        // Released before closing, so that neither the handler below nor the destructor closes the
        // same number again if a later step fails.
        if (::close(fd.release()) != 0) fail("cannot close", temp, errno);
        if (::rename(temp.c_str(), path.c_str()) != 0) fail("cannot replace", path, errno);
    } catch (...) {
        // Still open when writing or flushing failed, already -1 when closing or renaming did.
        if (fd.get() >= 0) ::close(fd.release());
        ::unlink(temp.c_str());
        throw;
    }
}

size_t removeStaleTemporaryFiles(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return 0;
    size_t removed = 0;
    fs::directory_iterator it(dir, ec), end;
    if (ec) fail("cannot list", dir, ec);
    for (; it != end; it.increment(ec)) {
        if (ec) fail("cannot list", dir, ec);
        const long owner = temporaryFileOwner(it->path().filename().string());
        // This process's own are writes in progress.
        if (owner == 0 || owner == static_cast<long>(::getpid()) || !it->is_regular_file(ec)) continue;
        // remove also returns false, with ec clear, for a file that has vanished meanwhile; only a
        // set ec is a failure.
        if (!fs::remove(it->path(), ec) && ec) fail("cannot remove", it->path().string(), ec);
        ++removed;
    }
    return removed;
}

// An error while looking, such as a parent folder that may not be searched, reads as false instead
// of throwing; the two tests below do the same.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::uint64_t fileSize(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) fail("cannot read the size of", path, ec);
    return size;
}

void removeAll(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) fail("cannot remove", path, ec);
}

void createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) fail("cannot create folder", path, ec);
    // Success means that the path really is a folder, as callers go on to create files in it; a
    // plain file in its place ends in ENOTDIR.
    if (!fs::is_directory(path, ec)) fail("cannot create folder", path, errorCode(ENOTDIR));
}

void copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // A folder as the source fails this test without setting ec, so ENOENT is reported for it.
    if (!fs::is_regular_file(from, ec)) fail("cannot copy", from, ec ? ec : errorCode(ENOENT));
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) fail("cannot copy " + from + " to", to, ec);
}

std::vector<std::string> listFilesRecursive(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) fail("cannot list", dir, ec ? ec : errorCode(ENOTDIR));
    std::vector<std::string> result;
    fs::recursive_directory_iterator it(dir, ec), end;
    if (ec) fail("cannot list", dir, ec);
    for (; it != end; it.increment(ec)) {
        if (ec) fail("cannot list", dir, ec);
        if (it->is_regular_file(ec)) result.push_back(it->path().lexically_relative(dir).generic_string());
    }
    // A failed increment can leave the iterator at the end, which stops the loop before its own
    // check runs. Without this test a partial list would pass for a full one.
    if (ec) fail("cannot list", dir, ec);
    // Directory iteration has no specified order; sorting makes the result the same from run to
    // run.
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace engine::files
