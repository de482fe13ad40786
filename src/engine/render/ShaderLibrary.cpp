#include "engine/render/ShaderLibrary.h"

#include "engine/base/Log.h"

#include <array>

namespace engine {
namespace {

constexpr const char* kVertex = R"(#version 330 core
uniform mat4 uTransform;
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = uTransform * vec4(position, 1.0);
    vColor = color;
    vUv = uv;
}
)";

constexpr const char* kUiDefault = R"(#version 330 core
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUv) * vColor * _Color; }
)";

constexpr const char* kUnlitColor = R"(#version 330 core
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
)";

constexpr const char* kUnlitTexture = R"(#version 330 core
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUv) * _Color; }
)";

constexpr const char* kError = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

struct BuiltIn {
    std::string_view name;
    const char* fragment;
};
constexpr std::array kBuiltIns{
    BuiltIn{"UI/Default", kUiDefault},
    BuiltIn{"Unlit/Color", kUnlitColor},
    BuiltIn{"Unlit/Texture", kUnlitTexture},
    BuiltIn{ShaderLibrary::kErrorShaderName, kError},
};

}  // namespace

ShaderLibrary::ShaderLibrary(const GlFunctions& gl) : gl_(gl) {}

ShaderLibrary::~ShaderLibrary() {
    for (auto& [name, program] : programs_)
        if (program) gl_.DeleteProgram(program->id);
}

const ShaderProgram& ShaderLibrary::find(std::string_view name) {
    auto it = programs_.find(name);
    if (it == programs_.end()) {
        std::unique_ptr<ShaderProgram> program;
        bool known = false;
        for (const BuiltIn& b : kBuiltIns)
            if (b.name == name) {
                known = true;
                program = compile(name, kVertex, b.fragment);
            }
        if (!known) log::error("unknown shader \"{}\": drawn with the error shader", name);
        it = programs_.emplace(std::string(name), std::move(program)).first;
    }
    return it->second ? *it->second : errorShader();
}

const ShaderProgram& ShaderLibrary::errorShader() {
    auto it = programs_.find(kErrorShaderName);
    if (it == programs_.end())
        it = programs_.emplace(std::string(kErrorShaderName), compile(kErrorShaderName, kVertex, kError)).first;
    // A driver that refuses even this one gets the empty program, which draws nothing.
    static const ShaderProgram none{std::string(kErrorShaderName)};
    return it->second ? *it->second : none;
}

std::unique_ptr<ShaderProgram> ShaderLibrary::compile(std::string_view name, const char* vertex,
                                                      const char* fragment) {
    auto stage = [&](GLenum kind, const char* source) -> GLuint {
        GLuint shader = gl_.CreateShader(kind);
        gl_.ShaderSource(shader, 1, &source, nullptr);
        gl_.CompileShader(shader);
        GLint ok = 0;
        gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char message[1024] = {};
            gl_.GetShaderInfoLog(shader, sizeof message, nullptr, message);
            log::error("shader \"{}\" does not compile: {}", name, message);
            gl_.DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    GLuint vs = stage(GL_VERTEX_SHADER, vertex);
    GLuint fs = vs ? stage(GL_FRAGMENT_SHADER, fragment) : 0;
    if (!fs) {
        if (vs) gl_.DeleteShader(vs);
        return nullptr;
    }
    GLuint id = gl_.CreateProgram();
    gl_.AttachShader(id, vs);
    gl_.AttachShader(id, fs);
    gl_.LinkProgram(id);
    gl_.DeleteShader(vs);  // freed with the program
    gl_.DeleteShader(fs);
    GLint ok = 0;
    gl_.GetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char message[1024] = {};
        gl_.GetProgramInfoLog(id, sizeof message, nullptr, message);
        log::error("shader \"{}\" does not link: {}", name, message);
        gl_.DeleteProgram(id);
        return nullptr;
    }
    auto program = std::make_unique<ShaderProgram>();
    program->name = std::string(name);
    program->id = id;
    program->transform = gl_.GetUniformLocation(id, "uTransform");
    program->mainTex = gl_.GetUniformLocation(id, "_MainTex");
    program->color = gl_.GetUniformLocation(id, "_Color");
    gl_.UseProgram(id);
    if (program->mainTex >= 0) gl_.Uniform1i(program->mainTex, 0);
    gl_.UseProgram(0);
    return program;
}

}  // namespace engine
