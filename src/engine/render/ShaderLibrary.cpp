/*
 * Turns shader names into linked GL programs whose uniform locations are looked up once. Content
 * sources sit in a process-wide map, each with a version; find() compares that version with the
 * one its cached program was made from, so each context notices a replaced shader by itself at its
 * next find(). compile() builds content and built-in shaders alike and gives null on failure.
 * find() caches that null as well, so a bad shader is compiled and logged once, then drawn with
 * the error program.
 */
#include "engine/render/ShaderLibrary.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// One vertex stage for the UI and the scene: the UI leaves the per-instance model matrix at its
// default, the identity.
constexpr const char* kVertex = R"(#version 330 core
uniform mat4 uTransform;
uniform mat4 uView;
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 normal;
layout(location = 4) in vec2 uv2;
layout(location = 5) in mat4 iModel;
layout(location = 9) in vec4 iLightmapST;
out vec4 vColor;
out vec2 vUv;
out vec2 vUv2;
out vec3 vWorldPosition;
out vec3 vNormal;
out float vViewDepth;
void main() {
    vec4 world = iModel * vec4(position, 1.0);
    gl_Position = uTransform * world;
    vColor = color;
    vUv = uv;
    vUv2 = uv2 * iLightmapST.xy + iLightmapST.zw;
    vWorldPosition = world.xyz;
    vNormal = transpose(inverse(mat3(iModel))) * normal;
    vViewDepth = -(uView * world).z;
}
)";

// Shared by the fogged shaders: the colour with fog laid over by its distance from the camera.
#define QM_FOG                                                                      \
    "uniform int uFogMode;\n"                                                       \
    "uniform vec4 uFogColor;\n"                                                     \
    "uniform vec4 uFogParams;\n"                                                    \
    "in float vViewDepth;\n"                                                        \
    "vec3 fogged(vec3 c) {\n"                                                       \
    "    float f = 1.0, z = max(vViewDepth, 0.0);\n"                                \
    "    if (uFogMode == 1) f = (uFogParams.z - z) / max(uFogParams.z - uFogParams.y, 1e-5);\n" \
    "    else if (uFogMode == 2) f = exp(-uFogParams.x * z);\n"                     \
    "    else if (uFogMode == 3) f = exp(-(uFogParams.x * z) * (uFogParams.x * z));\n" \
    "    return mix(uFogColor.rgb, c, clamp(f, 0.0, 1.0));\n"                       \
    "}\n"

// Serves three built-ins, for which only the ShaderState tells additive from alpha blending. It
// declares no fog uniforms, so their locations stay -1.
constexpr const char* kTexturedTimesVertexColor = R"(#version 330 core
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUv * _MainTex_ST.xy + _MainTex_ST.zw) * vColor * _Color; }
)";

// The UI's meshes come with their coordinates already in the atlas: no scale and offset.
constexpr const char* kUiDefault = R"(#version 330 core
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUv) * vColor * _Color; }
)";

// The #version line is a literal of its own ahead of QM_FOG because GLSL lets nothing but blanks
// and comments come before it.
constexpr const char* kUnlitColor = "#version 330 core\n" QM_FOG R"(
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = vec4(fogged(_Color.rgb), _Color.a); }
)";

// Fog changes the rgb only and alpha passes through, so one source serves both the opaque and the
// transparent variant.
constexpr const char* kUnlitTexture = "#version 330 core\n" QM_FOG R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    fragColor = vec4(fogged(c.rgb), c.a);
}
)";

// A lightmap replaces ambient and lights together. Otherwise each light with w other than 0 fades
// as (1 - x²)², x being distance over range: 0.5625 at half the range, 0 from the range on. A
// spot's edge is softened over the outer fifth of its cosine span: with a half angle of 60 degrees
// the cosine is 0.5, and the light rises from 0 at 0.5 to full at 0.6. No cosine is below -1, so
// the test against -1.5 singles out the -2 of lights without a spot. A zero normal stays zero, not
// NaN, and leaves ambient light alone.
constexpr const char* kStandard = "#version 330 core\n" QM_FOG R"(
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform vec4 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[4];
uniform vec4 uLightColor[4];
uniform vec4 uLightSpot[4];
uniform int uUseLightmap;
uniform sampler2D uLightmap;
in vec2 vUv;
in vec2 vUv2;
in vec3 vWorldPosition;
in vec3 vNormal;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(_MainTex, vUv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    vec3 light;
    if (uUseLightmap != 0) {
        light = texture(uLightmap, vUv2).rgb;
    } else {
        vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0);
        light = uAmbient.rgb;
        for (int i = 0; i < uLightCount; ++i) {
            vec3 toLight = uLightPosition[i].xyz;
            float fade = 1.0;
            if (uLightPosition[i].w != 0.0) {
                toLight -= vWorldPosition;
                float d = length(toLight);
                toLight /= max(d, 1e-5);
                float x = clamp(d / max(uLightColor[i].a, 1e-5), 0.0, 1.0);
                fade = (1.0 - x * x) * (1.0 - x * x);
                if (uLightSpot[i].w > -1.5) {
                    float c = dot(-toLight, uLightSpot[i].xyz);
                    fade *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), c);
                }
            }
            light += uLightColor[i].rgb * max(dot(n, toLight), 0.0) * fade;
        }
    }
    fragColor = vec4(fogged(albedo.rgb * light), albedo.a);
}
)";

constexpr const char* kHidden = R"(#version 330 core
out vec4 fragColor;
void main() { discard; }
)";

// Reads no texture, property or light, so it looks the same whatever the material lacks.
constexpr const char* kError = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// A triangle over the whole viewport, coloured by how high above the horizon each pixel looks.
constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vNdc = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and far planes and takes the direction between the two points,
// which holds for perspective and orthographic cameras alike. The height of that direction is the
// mix factor: level or below gives uHorizon, 30 degrees up gives 0.5, straight up gives uTop.
// compile() records none of these three uniforms, as they have no field and do not start with an
// underscore; whoever draws the sky must ask for their locations.
constexpr const char* kSky = R"(#version 330 core
uniform mat4 uInverseTransform;
uniform vec4 uHorizon;
uniform vec4 uTop;
in vec2 vNdc;
out vec4 fragColor;
void main() {
    vec4 near = uInverseTransform * vec4(vNdc, -1.0, 1.0);
    vec4 far = uInverseTransform * vec4(vNdc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - near.xyz / near.w);
    fragColor = mix(uHorizon, uTop, clamp(direction.y, 0.0, 1.0));
}
)";

// One row of the table below. The vertex stage comes last so that rows using the shared one can
// leave it out.
struct BuiltIn {
    std::string_view name;
    const char* fragment;
    ShaderState state;
    const char* vertex = kVertex;
};
// The values are blend mode, depth write, queue and whether anything is drawn; the opaque state is
// the struct's defaults.
constexpr ShaderState kOpaque{};
constexpr ShaderState kBlended{BlendMode::Alpha, false, 3000, true};
constexpr ShaderState kAdded{BlendMode::Additive, false, 3000, true};
constexpr ShaderState kNothing{BlendMode::Opaque, false, 3000, false};
constexpr std::array kBuiltIns{
    BuiltIn{"Standard", kStandard, kOpaque},
    BuiltIn{"Unlit/Color", kUnlitColor, kOpaque},
    BuiltIn{"Unlit/Texture", kUnlitTexture, kOpaque},
    BuiltIn{"Unlit/Transparent", kUnlitTexture, kBlended},
    BuiltIn{"Sprites/Default", kTexturedTimesVertexColor, kBlended},
    BuiltIn{"Particles/Additive", kTexturedTimesVertexColor, kAdded},
    BuiltIn{"Particles/Alpha Blended", kTexturedTimesVertexColor, kBlended},
    BuiltIn{"UI/Particles/Hidden", kHidden, kNothing},
    BuiltIn{"UI/Default", kUiDefault, kBlended},
    BuiltIn{ShaderLibrary::kErrorShaderName, kError, kOpaque},
    BuiltIn{ShaderLibrary::kSkyShaderName, kSky, ShaderState{BlendMode::Opaque, false, 1000, true}, kSkyVertex},
};
// Every content shader gets this state, even one that replaces a built-in with another: a content
// "UI/Default" writes depth and takes queue 2000, where the built-in does not write it and takes
// 3000.
constexpr ShaderState kContent{BlendMode::Alpha, true, 2000, true};

// Versions come from one counter for all names and start at 1, which leaves 0 free to mean that no
// content shader has the name.
struct ContentShader {
    ShaderSource source;
    uint64_t version;
};

// Content shaders by name, shared by every context.
std::map<std::string, ContentShader, std::less<>>& contentShaders() {
    // A local static is built on first use, so it is ready however early a shader is added.
    // Nothing locks it: find() reads it too and must not run while another thread adds a shader.
    static std::map<std::string, ContentShader, std::less<>> shaders;
    return shaders;
}

uint64_t& contentVersions() {
    static uint64_t versions = 0;
    return versions;
}

}  // namespace

ShaderLibrary::ShaderLibrary(const GlFunctions& gl) : gl_(gl) {}

ShaderLibrary::~ShaderLibrary() {
    // A null program is a name that failed to compile. The error program is held apart from the
    // map, so nothing is deleted twice.
    for (auto& [name, compiled] : programs_)
        if (compiled.program) gl_.DeleteProgram(compiled.program->id);
    if (error_) gl_.DeleteProgram(error_->id);
}

void ShaderLibrary::addContentShader(ShaderSource source) {
    // Copied out first, because the call below moves the source away while it still needs the name
    // as key.
    std::string name = source.name;
    contentShaders().insert_or_assign(std::move(name), ContentShader{std::move(source), ++contentVersions()});
}

// Answers for the name alone: a shader known here may still fail to compile and draw with the
// error shader.
bool ShaderLibrary::knows(std::string_view name) {
    if (contentShaders().contains(name)) return true;
    return std::any_of(kBuiltIns.begin(), kBuiltIns.end(), [name](const BuiltIn& b) { return b.name == name; });
}

uint64_t ShaderLibrary::contentGeneration() { return contentVersions(); }

const ShaderProgram& ShaderLibrary::find(std::string_view name) {
    const auto content = contentShaders().find(name);
    const uint64_t contentVersion = content == contentShaders().end() ? 0 : content->second.version;
    auto it = programs_.find(name);
    // Say a built-in was cached with version 0 and content of the same name is then added as
    // version 1: the two differ, so the old program is deleted and built anew from the content.
    // References to the old one dangle from here on.
    if (it != programs_.end() && it->second.contentVersion != contentVersion) {
        if (it->second.program) gl_.DeleteProgram(it->second.program->id);
        programs_.erase(it);
        it = programs_.end();
    }
    if (it == programs_.end()) {
        Compiled compiled{nullptr, contentVersion};
        if (contentVersion) {
            const ShaderSource& source = content->second.source;
            compiled.program = compile(name, source.vertex.empty() ? kVertex : source.vertex.c_str(),
                                       source.fragment.c_str(), kContent);
        } else {
            // Stays true when a known shader fails to compile, since compile() has then logged its
            // own message.
            bool known = false;
            for (const BuiltIn& b : kBuiltIns)
                if (b.name == name) {
                    known = true;
                    compiled.program = compile(name, b.vertex, b.fragment, b.state);
                }
            if (!known) log::error("unknown shader \"{}\": drawn with the error shader", name);
        }
        // Stored even when the program is null; otherwise each draw with a bad name would compile
        // and log again.
        it = programs_.emplace(std::string(name), std::move(compiled)).first;
    }
    // Each program has its own allocation, so adding other names to the map does not move it.
    return it->second.program ? *it->second.program : errorShader();
}

const ShaderProgram& ShaderLibrary::errorShader() {
    // Always the built-in one, whatever content calls its own shaders.
    if (!errorTried_) {
        // Set before compiling, so a refused error shader is not compiled again at each call.
        errorTried_ = true;
        error_ = compile(kErrorShaderName, kVertex, kError, kOpaque);
    }
    // A driver that refuses even this one gets the empty program, which draws nothing.
    static const ShaderProgram none = [] {
        // Holds no GL object (its id is 0), so one instance can serve every context.
        ShaderProgram p;
        p.name = std::string(kErrorShaderName);
        p.state = kNothing;
        return p;
    }();
    return error_ ? *error_ : none;
}

std::unique_ptr<ShaderProgram> ShaderLibrary::compile(std::string_view name, const char* vertex,
                                                      const char* fragment, ShaderState state) {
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
    // The fragment stage is skipped when the vertex stage failed, so a zero here covers both
    // failures and one message is logged.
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
    program->state = state;
    // GL gives -1 for a name the program lacks or does not use, and setting a uniform at -1 is
    // silently ignored, so absent uniforms are no error.
    auto at = [&](const char* uniform) { return gl_.GetUniformLocation(id, uniform); };
    program->transform = at("uTransform");
    program->mainTex = at("_MainTex");
    program->color = at("_Color");
    program->view = at("uView");
    program->projection = at("uProjection");
    program->cameraPosition = at("uCameraPosition");
    program->ambient = at("uAmbient");
    program->fogMode = at("uFogMode");
    program->fogColor = at("uFogColor");
    program->fogParams = at("uFogParams");
    program->lightCount = at("uLightCount");
    // The bare name of an array gives the location of its first element, from which the whole
    // array can be set in one call.
    program->lightPosition = at("uLightPosition");
    program->lightColor = at("uLightColor");
    program->lightSpot = at("uLightSpot");
    program->useLightmap = at("uUseLightmap");
    program->lightmap = at("uLightmap");
    GLint count = 0;
    gl_.GetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char uniform[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl_.GetActiveUniform(id, static_cast<GLuint>(i), sizeof uniform, &length, &size, &type, uniform);
        // Keeps "_MainTex_ST" and skips "uFogMode": the underscore separates material properties
        // from the engine's own uniforms. "_MainTex" and "_Color" end up both here and in their
        // own fields.
        if (uniform[0] != '_') continue;
        program->properties.push_back({std::string(uniform, static_cast<size_t>(length)), at(uniform), type});
    }
    // Uniform1i writes to the program in use, so it has to be bound for this. Afterwards none is
    // bound: a caller in the middle of drawing must bind its program again after a find() that
    // compiled.
    gl_.UseProgram(id);
    if (program->mainTex >= 0) gl_.Uniform1i(program->mainTex, 0);
    gl_.UseProgram(0);
    return program;
}

}  // namespace engine
