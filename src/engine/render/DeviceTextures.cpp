/*
 * Creates GL textures, samplers and framebuffers on demand and keeps them in caches. A lookup
 * compares the version stored at the last upload with the object's own: on a mismatch texture()
 * uploads again under the same GL name, while target() deletes its objects and makes new ones.
 * Both leave their texture bound to the active unit when they do such work, so callers should bind
 * what they need afterwards.
 */
#include "engine/render/DeviceTextures.h"

#include "engine/base/Log.h"

namespace engine {

DeviceTextures::DeviceTextures(const GlFunctions& gl) : gl_(gl) {}

DeviceTextures::~DeviceTextures() {
    for (auto& [key, u] : textures_) gl_.DeleteTextures(1, &u.id);
    for (auto& [key, f] : targets_) release(f);
    for (GLuint s : samplers_)
        if (s) gl_.DeleteSamplers(1, &s);
}

GLuint DeviceTextures::texture(const std::shared_ptr<Texture2D>& texture) {
    Uploaded& u = textures_[texture.get()];
    // An id of 0 marks an entry that the lookup above has just created.
    if (u.id && u.version == texture->version()) return u.id;
    u.source = texture;
    if (!u.id) gl_.GenTextures(1, &u.id);
    gl_.BindTexture(GL_TEXTURE_2D, u.id);
    // Row 0 of ours is at v = 0, as GL's first row is: the pixels go up as they are. An empty
    // texture (a font atlas before its first glyph) samples as white.
    static const uint8_t white[4] = {255, 255, 255, 255};
    const bool empty = texture->width() <= 0 || texture->height() <= 0;
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, empty ? 1 : texture->width(), empty ? 1 : texture->height(), 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, empty ? white : texture->pixels().data());
    // The texture's own filter lives in the samplers; this one only makes the texture complete.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture->mipmaps() ? 1000 : 0);
    // The smaller levels are derived from level 0, so they have to be made again after each
    // upload.
    if (texture->mipmaps()) gl_.GenerateMipmap(GL_TEXTURE_2D);
    u.version = texture->version();
    return u.id;
}

GLuint DeviceTextures::sampler(const Texture2D& texture) {
    return sampler(texture.wrapMode(), texture.filterMode(), texture.mipmaps());
}

GLuint DeviceTextures::sampler(TextureWrapMode wrap, FilterMode filter, bool mipmapped) {
    // One slot per combination: wrap 1, filter 2 with mipmaps gives (1 * 3 + 2) * 2 + 1 = 11, and
    // the highest is 17, the last of the 18.
    const size_t index = (static_cast<size_t>(wrap) * 3 + static_cast<size_t>(filter)) * 2 + (mipmapped ? 1 : 0);
    GLuint& s = samplers_.at(index);
    if (s) return s;
    gl_.GenSamplers(1, &s);
    // Indexed by the enum's value, so the order here has to follow TextureWrapMode.
    const GLint wraps[] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT};
    gl_.SamplerParameteri(s, GL_TEXTURE_WRAP_S, wraps[static_cast<int>(wrap)]);
    gl_.SamplerParameteri(s, GL_TEXTURE_WRAP_T, wraps[static_cast<int>(wrap)]);
    const bool point = filter == FilterMode::Point;
    // Only minification reads the smaller levels, so mipmaps change this filter and not the
    // magnifying one. Bilinear takes the nearest level, and the remaining mode blends two.
    GLint minify = point ? GL_NEAREST : GL_LINEAR;
    if (mipmapped)
        minify = point                            ? GL_NEAREST_MIPMAP_NEAREST
                 : filter == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                  : GL_LINEAR_MIPMAP_LINEAR;
    gl_.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minify);
    gl_.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    return s;
}

// Map elements stay in place when others are added, so the returned pointer lasts until
// forgetDeleted() drops the entry; a remake changes what it points to.
const DeviceTextures::Target* DeviceTextures::target(const std::shared_ptr<RenderTexture>& texture) {
    Framebuffer& f = targets_[texture.get()];
    // A failed framebuffer keeps its name with `complete` false, so later calls at the same
    // version return null without another attempt or log line.
    if (f.target.framebuffer && f.version == texture->version()) return f.complete ? &f.target : nullptr;
    release(f);
    f.source = texture;
    f.version = texture->version();
    Target& t = f.target;
    t.width = texture->width();
    t.height = texture->height();
    gl_.GenTextures(1, &t.color);
    gl_.BindTexture(GL_TEXTURE_2D, t.color);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    GLint previous = 0;
    // The caller may be drawing into another framebuffer, so its binding is saved here and put
    // back after the check. The texture and renderbuffer bindings are not restored.
    gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl_.GenFramebuffers(1, &t.framebuffer);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (texture->depthBits() > 0) {
        gl_.GenRenderbuffers(1, &t.depth);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // Up to 16 bits gives a 16-bit buffer and anything above gives 24, so a request for 32
        // gets 24.
        gl_.RenderbufferStorage(GL_RENDERBUFFER, texture->depthBits() > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                                t.width, t.height);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    f.complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!f.complete)
        log::error("render texture \"{}\" ({}x{}) cannot be drawn into: the framebuffer is incomplete (0x{:x})",
                   texture->name(), t.width, t.height, status);
    return f.complete ? &t : nullptr;
}

void DeviceTextures::release(Framebuffer& f) {
    Target& t = f.target;
    if (t.framebuffer) gl_.DeleteFramebuffers(1, &t.framebuffer);
    if (t.color) gl_.DeleteTextures(1, &t.color);
    if (t.depth) gl_.DeleteRenderbuffers(1, &t.depth);
    // Zeroed names make a second release do nothing and tell target() to build anew.
    t = Target{};
}

// The lookups compare versions and not the weak pointers, so dropping expired entries here is what
// keeps a new object at a reused address from matching an old copy.
void DeviceTextures::forgetDeleted() {
    for (auto it = textures_.begin(); it != textures_.end();)
        if (it->second.source.expired()) {
            gl_.DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    for (auto it = targets_.begin(); it != targets_.end();)
        if (it->second.source.expired()) {
            release(it->second);
            it = targets_.erase(it);
        } else {
            ++it;
        }
}

}  // namespace engine
