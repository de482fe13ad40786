#pragma once
// The GLSL programs of one GL context, found by shader name and compiled the first time they
// are asked for. Built in: "UI/Default" (texture times vertex colour times "_Color"),
// "Unlit/Color" ("_Color") and "Unlit/Texture" ("_MainTex" times "_Color"). Content adds
// shaders (ShaderSource), for every context, replacing a built-in of the same name. A name that
// is not known, or a shader that does not compile, draws with the error shader (magenta), with
// one log line for that name (the compiler's message for a failed compile).
//
// Every program reads the same vertex layout (position, colour, texture coordinate at the
// attribute locations below) and the uniforms "uTransform" (clip space from the mesh's
// coordinates), "_MainTex" (texture unit 0) and "_Color".
#include "engine/render/GlFunctions.h"
#include "engine/render/ShaderSource.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct ShaderProgram {
    std::string name;
    GLuint id = 0;
    GLint transform = -1, mainTex = -1, color = -1;  // -1: the program does not read it
};

class ShaderLibrary {
public:
    static constexpr GLuint kPositionAttribute = 0, kColorAttribute = 1, kUvAttribute = 2;
    static constexpr std::string_view kErrorShaderName = "Engine/Error";

    // Uses the GL context current now (and must be destroyed while it is current).
    explicit ShaderLibrary(const GlFunctions& gl);
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    // Never null: unknown names, and shaders the driver refuses, give the error shader.
    const ShaderProgram& find(std::string_view name);

    // A content shader, found by its name from now on in every context (main thread only); a
    // later one of the same name replaces it.
    static void addContentShader(ShaderSource source);
    // Whether a name is a built-in shader's or a content shader's (main thread only).
    static bool knows(std::string_view name);

private:
    // Null, with the compiler's message logged, when the sources do not compile or link.
    std::unique_ptr<ShaderProgram> compile(std::string_view name, const char* vertex, const char* fragment);
    const ShaderProgram& errorShader();

    struct Compiled {
        std::unique_ptr<ShaderProgram> program;  // null: drawn with the error shader
        uint64_t contentVersion = 0;             // of the content source it was made from; 0: built in
    };
    const GlFunctions& gl_;
    std::map<std::string, Compiled, std::less<>> programs_;
    std::unique_ptr<ShaderProgram> error_;
    bool errorTried_ = false;
};

}  // namespace engine
