#pragma once
// The GLSL programs of one GL context, found by shader name and compiled the first time they
// are asked for. A name that is not known, or a shader that does not compile, draws with the
// error shader (magenta), with one log line for that name (the compiler's message for a failed
// compile). Content adds shaders (ShaderSource), for every context, replacing a built-in of
// the same name.
//
// Built in, with how each draws (blending, depth writes, the render queue a material gets
// unless it sets its own):
//   "Standard"                 lit: "_MainTex" x "_Color" under ambient light and the lights given,
//                              or under the renderer's lightmap; fogged             opaque, 2000
//   "Unlit/Color"              "_Color"; fogged                                     opaque, 2000
//   "Unlit/Texture"            "_MainTex" x "_Color"; fogged                        opaque, 2000
//   "Unlit/Transparent"        "_MainTex" x "_Color"; fogged                        alpha,  3000
//   "Sprites/Default"          "_MainTex" x vertex colour x "_Color"                alpha,  3000
//   "Particles/Additive"       "_MainTex" x vertex colour x "_Color"                added,  3000
//   "Particles/Alpha Blended"  "_MainTex" x vertex colour x "_Color"                alpha,  3000
//   "UI/Particles/Hidden"      draws nothing (the UI draws those particles itself)
//   "UI/Default"               "_MainTex" x vertex colour x "_Color"                alpha,  3000
//   "Engine/Error"             magenta                                              opaque, 2000
// Transparent (blended) shaders test depth but do not write it. Content shaders blend by alpha,
// write depth and take the geometry queue.
//
// Every program reads one vertex layout (the attribute locations below; a stream a mesh lacks
// reads its default: white colour, zero normal) and these uniforms, each optional:
//   uTransform      clip space from world space (projection x view); the UI's screen transform
//   iModel          attribute, not uniform: world from the mesh's coordinates, per instance
//                   (identity for the UI)
//   iLightmapST     attribute: the renderer's lightmap scale (xy) and offset (zw)
//   uView, uProjection, uCameraPosition
//   uAmbient, uFogMode (0 none, 1 linear, 2 exp, 3 exp2), uFogColor, uFogParams (density, start, end)
//   uLightCount, uLightPosition[4] (w 0: xyz is the direction towards a directional light),
//   uLightColor[4] (colour x intensity, a = range), uLightSpot[4] (spot axis, cosine of half its angle;
//   -2 for lights that are no spot)
//   uUseLightmap, uLightmap
// and, for every material property, a uniform of its name: float; vec4 for colours and vectors;
// sampler2D for textures, with "<name>_ST" (scale xy, offset zw) beside it.
#include "engine/render/GlFunctions.h"
#include "engine/render/ShaderSource.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive };

// How a program draws, and the queue of materials that do not set one.
struct ShaderState {
    BlendMode blend = BlendMode::Opaque;
    bool depthWrite = true;
    int queue = 2000;
    bool draws = true;  // false: nothing is drawn with it
};

// An active uniform of a program that a material property may feed.
struct ShaderUniform {
    std::string name;
    GLint location;
    GLenum type;  // GL_FLOAT, GL_FLOAT_VEC4, GL_SAMPLER_2D, ...
};

struct ShaderProgram {
    static constexpr int kMaxLights = 4;

    std::string name;
    GLuint id = 0;
    ShaderState state;
    GLint transform = -1, mainTex = -1, color = -1;  // -1: the program does not read it
    GLint view = -1, projection = -1, cameraPosition = -1, ambient = -1;
    GLint fogMode = -1, fogColor = -1, fogParams = -1;
    GLint lightCount = -1, lightPosition = -1, lightColor = -1, lightSpot = -1;
    GLint useLightmap = -1, lightmap = -1;
    // The uniforms whose names start with "_": the material's properties.
    std::vector<ShaderUniform> properties;
};

class ShaderLibrary {
public:
    static constexpr GLuint kPositionAttribute = 0, kColorAttribute = 1, kUvAttribute = 2, kNormalAttribute = 3,
                            kUv2Attribute = 4, kModelAttribute = 5 /* 5..8, a column each */,
                            kLightmapAttribute = 9;
    static constexpr std::string_view kErrorShaderName = "Engine/Error";
    // The gradient of cameras that clear to the sky.
    static constexpr std::string_view kSkyShaderName = "Engine/Sky";

    // Uses the GL context current now (and must be destroyed while it is current).
    explicit ShaderLibrary(const GlFunctions& gl);
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    // Never null: unknown names, and shaders the driver refuses, give the error shader. The
    // reference holds until a content shader is added (contentGeneration()).
    const ShaderProgram& find(std::string_view name);

    // A content shader, found by its name from now on in every context (main thread only); a
    // later one of the same name replaces it.
    static void addContentShader(ShaderSource source);
    // Whether a name is a built-in shader's or a content shader's (main thread only).
    static bool knows(std::string_view name);
    // Grows by one with every content shader added: programs found before may be gone.
    static uint64_t contentGeneration();

private:
    // Null, with the compiler's message logged, when the sources do not compile or link.
    std::unique_ptr<ShaderProgram> compile(std::string_view name, const char* vertex, const char* fragment,
                                           ShaderState state);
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
