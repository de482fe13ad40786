#pragma once
// Small text helpers shared by the control-file parsers.
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// Without leading and trailing spaces, tabs, "\r", "\n", "\v" and "\f".
std::string_view trimSpace(std::string_view text);
// Every piece between separators, empty ones included ("a\n" gives "a" and "").
std::vector<std::string_view> splitText(std::string_view text, char separator);

}  // namespace quillmoor
