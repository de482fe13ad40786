/*
 * Splits the text of a content shader into its name and GLSL stages in one pass over the lines.
 * Before the first stage marker only the naming line, blanks and // comments are accepted; after
 * it, lines go unread into the current stage. The first fault ends the parse with a message. Only
 * the layout is checked here: the GLSL itself meets a compiler when ShaderLibrary first builds it.
 */
#include "engine/render/ShaderSource.h"

#include <fmt/format.h>

namespace engine {
namespace {

// A carriage return is dropped at the end only, which lets files with CRLF line ends match the
// markers.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<ShaderSource> ShaderSource::parse(std::string_view text, std::string& error) {
    if (text.size() > kMaxBytes) {
        error = fmt::format("{} bytes, more than the {} a shader may have", text.size(), kMaxBytes);
        return std::nullopt;
    }
    if (text.find('\0') != std::string_view::npos) {
        error = "a NUL byte: not a text file";
        return std::nullopt;
    }
    ShaderSource source;
    std::string* stage = nullptr;  // where the current lines go
    bool named = false, haveVertex = false, haveFragment = false;
    size_t lineNumber = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A last line without a newline ends at the text's end; the step past it then ends the
        // loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(at, end - at);
        const std::string_view line = trimmed(raw);
        at = end + 1;
        ++lineNumber;
        if (line == "#vertex" || line == "#fragment") {
            if (!named) {
                error = fmt::format("line {}: {} before the #shader line naming the shader", lineNumber, line);
                return std::nullopt;
            }
            // A reference, so that setting it below marks the stage just opened.
            bool& seen = line == "#vertex" ? haveVertex : haveFragment;
            if (seen) {
                error = fmt::format("line {}: a second {} stage", lineNumber, line);
                return std::nullopt;
            }
            if (line == "#vertex" && haveFragment) {
                error = fmt::format("line {}: #vertex after #fragment", lineNumber);
                return std::nullopt;
            }
            seen = true;
            stage = line == "#vertex" ? &source.vertex : &source.fragment;
            continue;
        }
        if (stage) {
            // Copied untrimmed, blank lines included, so line N of a stage is the Nth line after
            // its marker.
            stage->append(raw);
            stage->push_back('\n');
            continue;
        }
        if (line.empty() || line.starts_with("//")) continue;
        // A second #shader line is refused here too.
        if (named || !line.starts_with("#shader")) {
            error = fmt::format("line {}: \"{:.40}\" outside a #vertex or #fragment stage", lineNumber, line);
            return std::nullopt;
        }
        // #shader "Name"
        const std::string_view rest = trimmed(line.substr(7));
        // The size test refuses a lone quote, which would otherwise count as both the opening and
        // the closing one.
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"' ||
            rest.substr(1, rest.size() - 2).find('"') != std::string_view::npos) {
            error = fmt::format("line {}: the #shader line must give one name in double quotes", lineNumber);
            return std::nullopt;
        }
        const std::string_view name = rest.substr(1, rest.size() - 2);
        if (name.empty() || name.size() > kMaxNameLength) {
            error = fmt::format("line {}: a shader name has 1 to {} characters", lineNumber, kMaxNameLength);
            return std::nullopt;
        }
        // The cast keeps UTF-8 names valid: where char is signed, bytes from 0x80 up are negative
        // and would pass for control characters.
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                error = fmt::format("line {}: a control character in the shader name", lineNumber);
                return std::nullopt;
            }
        source.name = std::string(name);
        named = true;
    }
    if (!named) {
        error = "no #shader line naming the shader";
        return std::nullopt;
    }
    auto blank = [](const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; };
    if (!haveFragment || blank(source.fragment)) {
        error = "no #fragment stage";
        return std::nullopt;
    }
    // Leaving the vertex stage out is fine, as ShaderLibrary then uses its shared one. It decides
    // by an empty string, though, and a stage of blank lines is not empty, so that is refused
    // here.
    if (haveVertex && blank(source.vertex)) {
        error = "an empty #vertex stage";
        return std::nullopt;
    }
    return source;
}

}  // namespace engine
