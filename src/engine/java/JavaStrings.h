#pragma once
// Text between the shell (UTF-8) and Java (UTF-16). JNI's own "UTF" functions speak a modified
// UTF-8 that encodes characters beyond the basic plane differently, so the bridge converts by
// hand. Malformed input (bad UTF-8, lone surrogates) becomes U+FFFD; nothing is dropped silently.
#include <string>
#include <string_view>

namespace engine::java {

// Both replace the contents of `out` and keep its capacity, so a reused buffer stops allocating.
void utf8ToUtf16(std::string_view in, std::u16string& out);
void utf16ToUtf8(std::u16string_view in, std::string& out);

}  // namespace engine::java
