#pragma once
// MD5 digests (RFC 1321) as 32 lower-case hexadecimal digits, computed by OpenSSL.
#include <string>
#include <string_view>

namespace engine {

std::string md5Hex(std::string_view bytes);
// Streams the file in chunks, opened read-only; throws FileError naming the path.
std::string md5HexOfFile(const std::string& path);

}  // namespace engine
