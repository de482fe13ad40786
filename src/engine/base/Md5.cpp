#include "engine/base/Md5.h"

#include "engine/base/Files.h"

#include <nettle/md5.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

// One digest in progress. Nettle's MD5 needs no start-up: the general crypto library's first
// digest would read the machine's crypto configuration and build its algorithm tables, a
// millisecond and a half of every start that hashes anything, and a policy that takes MD5 away
// from it (FIPS-only) would take content digests away with it.
class Md5Digest {
public:
    Md5Digest() { md5_init(&context_); }
    void update(const void* data, size_t size) { md5_update(&context_, size, static_cast<const uint8_t*>(data)); }
    std::string hex() {
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&context_, sizeof digest, digest);
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        text.reserve(sizeof digest * 2);
        for (uint8_t byte : digest) {
            text.push_back(kDigits[byte >> 4]);
            text.push_back(kDigits[byte & 0xF]);
        }
        return text;
    }

private:
    md5_ctx context_;
};

}  // namespace

std::string md5Hex(std::string_view bytes) {
    Md5Digest digest;
    digest.update(bytes.data(), bytes.size());
    return digest.hex();
}

std::string md5HexOfFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("cannot open " + path + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    Md5Digest digest;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("cannot read " + path + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        digest.update(buffer, static_cast<size_t>(n));
    }
    return digest.hex();
}

}  // namespace engine
