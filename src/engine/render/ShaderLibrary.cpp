#include "engine/render/ShaderLibrary.h"

#include "engine/base/Log.h"

#include <algorithm>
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

struct ContentShader {
    ShaderSource source;
    uint64_t version;
};

// Content shaders by name, shared by every context.
std::map<std::string, ContentShader, std::less<>>& contentShaders() {
    static std::map<std::string, ContentShader, std::less<>> shaders;
    return shaders;
}

}  // namespace

ShaderLibrary::ShaderLibrary(const GlFunctions& gl) : gl_(gl) {}

ShaderLibrary::~ShaderLibrary() {
    for (auto& [name, compiled] : programs_)
        if (compiled.program) gl_.DeleteProgram(compiled.program->id);
    if (error_) gl_.DeleteProgram(error_->id);
}

void ShaderLibrary::addContentShader(ShaderSource source) {
    static uint64_t versions = 0;
    std::string name = source.name;
    contentShaders().insert_or_assign(std::move(name), ContentShader{std::move(source), ++versions});
}

bool ShaderLibrary::knows(std::string_view name) {
    if (contentShaders().contains(name)) return true;
    return std::any_of(kBuiltIns.begin(), kBuiltIns.end(), [name](const BuiltIn& b) { return b.name == name; });
}

const ShaderProgram& ShaderLibrary::find(std::string_view name) {
    const auto content = contentShaders().find(name);
    const uint64_t contentVersion = content == contentShaders().end() ? 0 : content->second.version;
    auto it = programs_.find(name);
    if (it != programs_.end() && it->second.contentVersion != contentVersion) {
        if (it->second.program) gl_.DeleteProgram(it->second.program->id);
        programs_.erase(it);
        it = programs_.end();
    }
    if (it == programs_.end()) {
        Compiled compiled{nullptr, contentVersion};
        if (contentVersion) {
            const ShaderSource& source = content->second.source;
            compiled.program =
                compile(name, source.vertex.empty() ? kVertex : source.vertex.c_str(), source.fragment.c_str());
        } else {
            bool known = false;
            for (const BuiltIn& b : kBuiltIns)
                if (b.name == name) {
                    known = true;
                    compiled.program = compile(name, kVertex, b.fragment);
                }
            if (!known) log::error("unknown shader \"{}\": drawn with the error shader", name);
        }
        it = programs_.emplace(std::string(name), std::move(compiled)).first;
    }
    return it->second.program ? *it->second.program : errorShader();
}

const ShaderProgram& ShaderLibrary::errorShader() {
    // Always the built-in one, whatever content calls its own shaders.
    if (!errorTried_) {
        errorTried_ = true;
        error_ = compile(kErrorShaderName, kVertex, kError);
    }
    // A driver that refuses even this one gets the empty program, which draws nothing.
    static const ShaderProgram none{std::string(kErrorShaderName)};
    return error_ ? *error_ : none;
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
