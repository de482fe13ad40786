/*
 * Renders a frame in one pass over a draw list: the usable triangles are gathered into batches and
 * uploaded once, the scene is rendered, and the overlay commands are drawn last, on top. While the
 * scene renders, its cameras call back to draw the canvases placed among them, from the same
 * batches and buffers, so the upload has to come first. Batches point into the caller's list,
 * which must stay unchanged for the whole draw. Rendering to an image wraps the same draw in an
 * off-screen framebuffer and a read-back.
 */
#include "engine/render/GlRenderer.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace engine {

// The scene takes references to the shaders and textures, so those members are declared before it:
// they are built earlier and destroyed later.
GlRenderer::GlRenderer(const GlFunctions& gl) : gl_(gl), shaders_(gl), textures_(gl), scene_(gl, shaders_, textures_) {
    gl_.GenVertexArrays(1, &vertexArray_);
    gl_.GenBuffers(1, &vertexBuffer_);
    gl_.GenBuffers(1, &indexBuffer_);
    gl_.BindVertexArray(vertexArray_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Unlike the array buffer binding, this one is recorded in the vertex array, so binding the
    // vertex array later brings the index buffer with it.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(UIVertex));
    // Each attribute pointer captures the array buffer bound at the time of the call, which is why
    // the buffers are bound first. The colour's bytes are normalised, so 255 reaches the shader as
    // 1.0.
    gl_.EnableVertexAttribArray(ShaderLibrary::kPositionAttribute);
    gl_.VertexAttribPointer(ShaderLibrary::kPositionAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(UIVertex, position)));
    gl_.EnableVertexAttribArray(ShaderLibrary::kColorAttribute);
    gl_.VertexAttribPointer(ShaderLibrary::kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<const void*>(offsetof(UIVertex, color)));
    gl_.EnableVertexAttribArray(ShaderLibrary::kUvAttribute);
    gl_.VertexAttribPointer(ShaderLibrary::kUvAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(UIVertex, uv0)));
    gl_.BindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    // The image objects are made on first use and may never have existed; the buffers and vertex
    // array come from the constructor.
    if (imageFramebuffer_) gl_.DeleteFramebuffers(1, &imageFramebuffer_);
    if (imageColor_) gl_.DeleteRenderbuffers(1, &imageColor_);
    if (imageDepth_) gl_.DeleteRenderbuffers(1, &imageDepth_);
    gl_.DeleteBuffers(1, &indexBuffer_);
    gl_.DeleteBuffers(1, &vertexBuffer_);
    gl_.DeleteVertexArrays(1, &vertexArray_);
}

void GlRenderer::draw(const DrawList& list, int width, int height, Color32 background) {
    gl_.Viewport(0, 0, width, height);
    // A clear obeys both the scissor rectangle and the depth mask. drawCanvas turns depth writes
    // off, so the mask is turned on again below before the depth buffer is cleared.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.ClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, background.a / 255.0f);
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The indices drawn, command by command, without the triangles that point past the vertices.
    indices_.clear();
    batches_.clear();
    const size_t vertexCount = list.vertices.size();
    for (size_t c = 0; c < list.commands.size(); ++c) {
        const DrawCommand& cmd = list.commands[c];
        if (cmd.firstIndex >= list.indices.size()) continue;
        // Summed as size_t and cut to the list's length; a leftover of one or two indices makes no
        // triangle. With firstIndex 6, indexCount 8 and 13 indices, end is 13: triangles start at
        // 6 and 9, and index 12 is dropped.
        const size_t end = std::min<size_t>(size_t{cmd.firstIndex} + cmd.indexCount, list.indices.size());
        const uint32_t first = static_cast<uint32_t>(indices_.size());
        for (size_t i = cmd.firstIndex; i + 2 < end; i += 3) {
            const uint32_t a = list.indices[i], b = list.indices[i + 1], c2 = list.indices[i + 2];
            if (a >= vertexCount || b >= vertexCount || c2 >= vertexCount) continue;
            indices_.insert(indices_.end(), {a, b, c2});
        }
        const uint32_t count = static_cast<uint32_t>(indices_.size()) - first;
        if (count == 0) continue;
        // Commands are visited in order, so batches_ is sorted by command index, which the search
        // in drawCanvas and the early exits below rely on. Commands left with no triangles have no
        // batch, so a batch's position is not its command's index.
        batches_.push_back({&cmd, c, first, count});
    }
    // Uploaded before the scene, whose cameras draw the canvases placed in it.
    if (!batches_.empty()) {
        gl_.BindVertexArray(vertexArray_);
        // The vertex array does not restore the array buffer binding, so it is bound again for the
        // upload.
        gl_.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(UIVertex)), list.vertices.data(),
                       GL_STREAM_DRAW);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                       indices_.data(), GL_STREAM_DRAW);
        gl_.BindVertexArray(0);
    }

    GLint screen = 0;
    // The target is whatever framebuffer the caller has bound, the window's or the one from
    // bindImageTarget, and the scene is told which one it is.
    gl_.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screen);
    // With no batches nothing was uploaded, so the scene is offered no canvases.
    scene_.setCanvases(list.placed.empty() || batches_.empty() ? nullptr : &list.placed, this);
    scene_.render(static_cast<GLuint>(screen), width, height);
    // The canvases belong to the caller's list, so the scene is not left pointing at them after
    // this call.
    scene_.setCanvases(nullptr, nullptr);
    // Forget uploads whose textures are gone (their addresses may be reused).
    textures_.forgetDeleted();

    const size_t overlay = list.overlayCommands();
    // Commands below this index are the overlay's. The batches are sorted, so the first one tells
    // whether the overlay has anything to draw.
    if (batches_.empty() || batches_.front().index >= overlay) return;
    // Screen pixels, origin bottom-left, to clip space; depth is flattened, so no UI mesh is cut
    // by the near or far plane whatever its z.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Stored by columns, the last being the translation. For a width of 800, x = 0 gives -1, x =
    // 400 gives 0 and x = 800 gives 1.
    const Matrix4x4 transform{{{2 / w, 0, 0, 0}, {0, 2 / h, 0, 0}, {0, 0, 0, 0}, {-1, -1, 0, 1}}};
    useUiProgram(transform);
    gl_.Disable(GL_DEPTH_TEST);
    for (const Batch& batch : batches_) {
        if (batch.index >= overlay) break;
        const DrawCommand& cmd = *batch.command;
        if (cmd.clipped) {
            // The pixels whose centres lie in [min, max) on both axes, within the target (which
            // also keeps a clip of a broken layout, infinite or not a number, castable).
            auto edge = [](float at, float size) {
                return static_cast<int>(std::ceil(std::fmin(std::fmax(at - 0.5f, 0.0f), size)));
            };
            // A clip from 10 to 20.5 gives 10 and 20, so pixels 10 to 19 are kept: pixel 20 has
            // its centre at 20.5, which the exclusive maximum leaves out.
            const int x0 = edge(cmd.clip.xMin(), w), x1 = edge(cmd.clip.xMax(), w);
            const int y0 = edge(cmd.clip.yMin(), h), y1 = edge(cmd.clip.yMax(), h);
            gl_.Enable(GL_SCISSOR_TEST);
            // An inverted clip becomes an empty rectangle, since GL rejects negative sizes.
            gl_.Scissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        } else {
            gl_.Disable(GL_SCISSOR_TEST);
        }
        drawUiBatch(batch);
    }
    gl_.BindVertexArray(0);
    gl_.Disable(GL_SCISSOR_TEST);
}

// Sets the state that drawUiBatch counts on, for the overlay and for each placed canvas. It is set
// afresh each time because the scene's own drawing comes in between. The vertex array is left
// bound for the caller to unbind.
void GlRenderer::useUiProgram(const Matrix4x4& transform) {
    const ShaderProgram& program = shaders_.find("UI/Default");
    // Kept so that drawMaterialBatch can give the same transform to its own program and then
    // return to this one.
    uiTransform_ = transform;
    uiProgram_ = program.id;
    gl_.UseProgram(program.id);
    gl_.UniformMatrix4fv(program.transform, 1, GL_FALSE, &transform.m[0][0]);
    gl_.Uniform4f(program.color, 1, 1, 1, 1);
    gl_.Uniform1i(program.mainTex, 0);
    // The UI's meshes are in place already: the per-instance model matrix is the identity.
    for (GLuint c = 0; c < 4; ++c)
        gl_.VertexAttrib4f(ShaderLibrary::kModelAttribute + c, c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f,
                           c == 2 ? 1.0f : 0.0f, c == 3 ? 1.0f : 0.0f);
    gl_.Enable(GL_BLEND);
    // Alpha has its own factors so that coverage accumulates: source alpha 0.5 over 0.5 gives
    // 0.75, where the colour factors would give 0.5.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.BindVertexArray(vertexArray_);
    gl_.ActiveTexture(GL_TEXTURE0);
    // A sampler bound to the unit overrides the filtering and wrapping stored in the texture.
    gl_.BindSampler(0, textures_.sampler(TextureWrapMode::Clamp, FilterMode::Bilinear, false));
}

void GlRenderer::drawUiBatch(const Batch& batch) {
    const DrawCommand& cmd = *batch.command;
    if (cmd.material) return drawMaterialBatch(batch);
    // A command with no texture uses the white one, through the same path.
    gl_.BindTexture(GL_TEXTURE_2D, textures_.texture(cmd.texture ? cmd.texture : Texture2D::white()));
    // With an index buffer bound, the pointer argument is a byte offset into it: first = 6 means
    // byte 24.
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(size_t{batch.first} * sizeof(uint32_t)));
}

void GlRenderer::drawMaterialBatch(const Batch& batch) {
    const DrawCommand& cmd = *batch.command;
    const ShaderProgram& program = shaders_.find(cmd.material->shaderName());
    // Returns before any state is touched, so the next batch finds the UI's program still in use.
    if (!program.state.draws) return;
    gl_.UseProgram(program.id);
    gl_.UniformMatrix4fv(program.transform, 1, GL_FALSE, &uiTransform_.m[0][0]);
    scene_.useMaterial(program, *cmd.material);
    // The graphic's own texture is the main one, sampled as every UI texture is.
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, textures_.texture(cmd.texture ? cmd.texture : Texture2D::white()));
    gl_.BindSampler(0, textures_.sampler(TextureWrapMode::Clamp, FilterMode::Bilinear, false));
    const bool added = program.state.blend == BlendMode::Additive;
    // The destination colour is kept whole and the source added to it. The usual factors are
    // restored after the draw, because drawUiBatch does not set them.
    if (added) gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(size_t{batch.first} * sizeof(uint32_t)));
    if (added) gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.UseProgram(uiProgram_);
}

// Called back from scene_.render inside draw, when batches_ and the uploaded buffers match the
// list that the canvas belongs to.
void GlRenderer::drawCanvas(const PlacedCanvas& canvas, const Matrix4x4& viewProjection) {
    useUiProgram(viewProjection);
    // Hidden by what the scene drew in front of it, and hiding nothing drawn after it.
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_FALSE);
    const size_t end = size_t{canvas.firstCommand} + canvas.commandCount;
    // Finds the first batch at or after the canvas's first command, which may itself have no
    // batch. With batches for commands 2, 5, 6 and 9, a canvas of three commands from 4 draws 5
    // and 6.
    auto batch = std::lower_bound(batches_.begin(), batches_.end(), size_t{canvas.firstCommand},
                                  [](const Batch& b, size_t index) { return b.index < index; });
    for (; batch != batches_.end() && batch->index < end; ++batch) drawUiBatch(*batch);
    gl_.BindVertexArray(0);
}

// On success the framebuffer stays bound for the caller to draw into and read from; on failure
// framebuffer 0 is bound.
bool GlRenderer::bindImageTarget(int width, int height) {
    if (!imageFramebuffer_) {
        gl_.GenFramebuffers(1, &imageFramebuffer_);
        gl_.GenRenderbuffers(1, &imageColor_);
        gl_.GenRenderbuffers(1, &imageDepth_);
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, imageFramebuffer_);
    // Storage is allocated again only when the size changes, so repeated images of one size reuse
    // it.
    if (imageWidth_ != width || imageHeight_ != height) {
        gl_.BindRenderbuffer(GL_RENDERBUFFER, imageColor_);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, imageColor_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, imageDepth_);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, imageDepth_);
        imageWidth_ = width;
        imageHeight_ = height;
    }
    const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::error("cannot draw a {}x{} image: the framebuffer is incomplete (0x{:x}, GL error 0x{:x})", width,
                   height, status, gl_.GetError());
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        imageWidth_ = imageHeight_ = 0;  // try the storage again next time
        return false;
    }
    return true;
}

bool GlRenderer::drawToImage(const DrawList& list, int width, int height, Color32 background,
                             std::vector<uint8_t>& pixels) {
    if (!bindImageTarget(width, height)) return false;
    draw(list, width, height, background);
    const size_t row = static_cast<size_t>(width) * 4;
    rows_.resize(row * static_cast<size_t>(height));
    // Rows are read without padding, matching the width * 4 bytes set aside for each.
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows_.data());
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL reads the bottom row first; images are written top first.
    pixels.resize(rows_.size());
    // For a height of 3, GL's row 0 goes to image row 2 and its row 2 to image row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(height - 1 - y) * row], &rows_[static_cast<size_t>(y) * row], row);
    return true;
}

}  // namespace engine
