#pragma once
// The OpenGL 3.3 core entry points the renderer calls, looked up at run time through the
// context's own lookup (eglGetProcAddress off-screen, SDL_GL_GetProcAddress in a window): the
// program links no GL library, so a run that draws nothing never loads one. Called as
// gl.DrawElements(...) for glDrawElements.
#define GL_GLEXT_PROTOTYPES 1  // declarations only, for decltype below; nothing is linked
#include <GL/glcorearb.h>

#include <string>

namespace engine {

// clang-format off
#define QM_GL_FUNCTIONS(X)                                                                           \
    X(GetString) X(GetError) X(GetIntegerv) X(Viewport) X(ClearColor) X(Clear) X(Enable) X(Disable)  \
    X(BlendFuncSeparate) X(Scissor) X(PixelStorei) X(ReadPixels) X(Finish)                           \
    X(GenTextures) X(DeleteTextures) X(BindTexture) X(TexImage2D) X(TexParameteri) X(ActiveTexture)  \
    X(GenBuffers) X(DeleteBuffers) X(BindBuffer) X(BufferData)                                       \
    X(GenVertexArrays) X(DeleteVertexArrays) X(BindVertexArray) X(EnableVertexAttribArray)           \
    X(DisableVertexAttribArray)                                                                      \
    X(VertexAttribPointer) X(VertexAttrib4f) X(DrawElements)                                         \
    X(CreateShader) X(ShaderSource) X(CompileShader) X(GetShaderiv) X(GetShaderInfoLog)              \
    X(DeleteShader) X(CreateProgram) X(AttachShader) X(BindAttribLocation) X(LinkProgram)            \
    X(GetProgramiv) X(GetProgramInfoLog) X(DeleteProgram) X(UseProgram) X(GetUniformLocation)        \
    X(Uniform1i) X(Uniform4f) X(UniformMatrix4fv)                                                    \
    X(GenFramebuffers) X(DeleteFramebuffers) X(BindFramebuffer) X(FramebufferRenderbuffer)           \
    X(CheckFramebufferStatus) X(GenRenderbuffers) X(DeleteRenderbuffers) X(BindRenderbuffer)         \
    X(RenderbufferStorage) X(FramebufferTexture2D) X(GenerateMipmap) X(GenSamplers) X(DeleteSamplers)    \
    X(BindSampler) X(SamplerParameteri) X(DepthMask) X(DepthFunc) X(ColorMask) X(BufferSubData)       \
    X(VertexAttribDivisor) X(DrawElementsInstanced) X(GetActiveUniform) X(Uniform1f) X(Uniform4fv)    \
    X(UniformMatrix3fv) X(Uniform1iv) X(DrawArrays)
// clang-format on

struct GlFunctions {
#define QM_GL_MEMBER(name) decltype(&::gl##name) name = nullptr;
    QM_GL_FUNCTIONS(QM_GL_MEMBER)
#undef QM_GL_MEMBER

    using Lookup = void* (*)(const char* name);
    // Fills the table through `lookup`; false, with the first missing name in `error`, when the
    // context lacks one.
    bool load(Lookup lookup, std::string& error);
};

}  // namespace engine
