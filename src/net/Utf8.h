#pragma once
// UTF-8 checks for the codec. Text is UTF-8 throughout; a surrogate code point written in UTF-8
// form (ED A0..BF xx) is what an unpaired surrogate looks like here, and is never valid.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmoor::utf8 {

// Offset of the first byte that does not start a valid sequence; empty when all of it is valid.
std::optional<size_t> firstInvalid(std::string_view text);

// The text with every invalid sequence (each maximal ill-formed part) replaced by U+FFFD.
std::string sanitize(std::string_view text);

// The byte count sanitize() would return, without building it.
size_t sanitizedLength(std::string_view text);

}  // namespace quillmoor::utf8
