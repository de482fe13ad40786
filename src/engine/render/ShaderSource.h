#pragma once
// A shader as content writes it: one GLSL text file (".glsl" in a bundle) that declares the
// name it is found by and holds its stages.
//
//     // comments and blank lines may come first
//     #shader "Custom/Glow"
//     #vertex
//     #version 330 core
//     ...
//     #fragment
//     #version 330 core
//     ...
//
// The vertex stage may be left out: the built-in one (the same vertex layout and "uTransform"
// as every built-in shader) is used then.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct ShaderSource {
    static constexpr size_t kMaxBytes = 256 * 1024;
    static constexpr size_t kMaxNameLength = 128;

    std::string name;
    std::string vertex;  // empty: the built-in vertex stage
    std::string fragment;

    // The shader in `text`; nothing, with the reason in `error`, when it is not one.
    static std::optional<ShaderSource> parse(std::string_view text, std::string& error);
};

}  // namespace engine
