/*
 * Opens an SDL window and replays draw lists into it as triangles. open() loads SDL, starts its
 * video part, then creates the window and a renderer, and returns a drawer only when these
 * succeed. For a frame, draw() reads the output size, clears, converts the vertices to SDL's
 * top-down coordinates and issues one geometry call per accepted command, with textures coming
 * from the cache behind textureFor(). present() then shows the frame, and readPixels() belongs
 * between the two. The vertex, index and pixel vectors are scratch space, kept as members so that
 * their memory is reused.
 */
#include "engine/render/WindowDrawer.h"

#include "engine/base/Log.h"
#include "engine/render/SdlLibrary.h"

#include <cstring>

namespace engine {

std::unique_ptr<WindowDrawer> WindowDrawer::open(const std::string& title, int width, int height) {
    std::string error;
    const SdlLibrary* sdl = SdlLibrary::open(error);
    if (!sdl) {
        log::error("WindowDrawer: no video: {}", error);
        return nullptr;
    }
    if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::error("WindowDrawer: no video: {}", sdl->GetError());
        return nullptr;
    }
    // From here on the destructor does the cleaning up, so the later failure returns need no code
    // of their own. The object must not exist before InitSubSystem has succeeded, because its
    // destructor calls QuitSubSystem.
    std::unique_ptr<WindowDrawer> d(new WindowDrawer(*sdl));
    d->window_ = sdl->CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE);
    if (!d->window_) {
        log::error("WindowDrawer: cannot open a window: {}", sdl->GetError());
        return nullptr;
    }
    d->renderer_ = sdl->CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!d->renderer_) d->renderer_ = sdl->CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!d->renderer_) {
        log::error("WindowDrawer: no renderer: {}", sdl->GetError());
        return nullptr;
    }
    sdl->SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
    d->updateSize();
    // SDL delivers typed characters as text events only while text input is on.
    sdl->StartTextInput();
    return d;
}

WindowDrawer::WindowDrawer(const SdlLibrary& sdl) : sdl_(&sdl) {}

WindowDrawer::~WindowDrawer() {
    // Textures belong to the renderer and go first: SDL frees a renderer's remaining textures
    // along with it, which would leave these pointers dangling.
    for (auto& [key, u] : textures_) sdl_->DestroyTexture(u.texture);
    if (renderer_) sdl_->DestroyRenderer(renderer_);
    if (window_) sdl_->DestroyWindow(window_);
    sdl_->QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Texture* WindowDrawer::textureFor(const std::shared_ptr<Texture2D>& texture) {
    // The key is the bare address, and a missing entry is created empty. The weak pointer set next
    // lets draw() notice when the texture has died without keeping it alive.
    Uploaded& u = textures_[texture.get()];
    u.source = texture;
    const int w = texture->width(), h = texture->height();
    int tw = 0, th = 0;
    if (u.texture) sdl_->QueryTexture(u.texture, nullptr, nullptr, &tw, &th);
    // An SDL texture cannot change its size, so a resized source gets a new one.
    if (u.texture && (tw != w || th != h)) {
        sdl_->DestroyTexture(u.texture);
        u.texture = nullptr;
    }
    if (!u.texture && w > 0 && h > 0) {
        u.texture = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!u.texture) {
            log::error("WindowDrawer: cannot make a {}x{} texture: {}", w, h, sdl_->GetError());
            return nullptr;
        }
        sdl_->SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
        sdl_->SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
        // The new SDL texture has no pixels yet, so the version remembered for the old one must
        // not count as uploaded.
        u.version = 0;
    }
    if (u.texture && u.version != texture->version()) {
        // Our rows go bottom first, SDL's top first.
        const size_t row = static_cast<size_t>(w) * 4;
        // For a 2x3 texture a row is 8 bytes and the buffer 24; source row 0, the bottom one,
        // lands at byte 16 and source row 2 at byte 0.
        flipped_.resize(row * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(&flipped_[static_cast<size_t>(h - 1 - y) * row],
                        &texture->pixels()[static_cast<size_t>(y) * row], row);
        sdl_->UpdateTexture(u.texture, nullptr, flipped_.data(), static_cast<int>(row));
        u.version = texture->version();
    }
    return u.texture;
}

void WindowDrawer::draw(const DrawList& list) {
    updateSize();
    sdl_->SetRenderDrawColor(renderer_, background.r, background.g, background.b, background.a);
    sdl_->RenderSetClipRect(renderer_, nullptr);
    sdl_->RenderClear(renderer_);
    // Forget uploads whose textures are gone (their addresses may be reused).
    for (auto it = textures_.begin(); it != textures_.end();)
        if (it->second.source.expired()) {
            sdl_->DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    // The whole vertex list is converted once, because the commands index into it with positions
    // counted from its start.
    vertices_.resize(list.vertices.size());
    const float h = static_cast<float>(height_);
    // Positions and texture coordinates both turn over. In a window 600 high, y 100 becomes 500; v
    // 0.25 becomes 0.75, which matches the row flip made in textureFor().
    for (size_t i = 0; i < list.vertices.size(); ++i) {
        const UIVertex& v = list.vertices[i];
        vertices_[i] = SDL_Vertex{{v.position.x, h - v.position.y},
                                  {v.color.r, v.color.g, v.color.b, v.color.a},
                                  {v.uv0.x, 1.0f - v.uv0.y}};
    }
    for (const DrawCommand& cmd : list.commands) {
        // The range must lie inside the index list: firstIndex 90 with 12 indices needs 102
        // entries, so with a list of 100 the command is skipped.
        if (cmd.indexCount == 0 || cmd.firstIndex + cmd.indexCount > list.indices.size()) continue;
        indices_.resize(cmd.indexCount);
        for (uint32_t i = 0; i < cmd.indexCount; ++i)
            indices_[i] = static_cast<int>(list.indices[cmd.firstIndex + i]);
        if (cmd.clipped) {
            // SDL wants the top edge, which is the clip's yMax measured from the top: at height
            // 600, a clip from y 100 to 150 starts at 450. The casts drop fractions.
            SDL_Rect r{static_cast<int>(cmd.clip.xMin()), static_cast<int>(h - cmd.clip.yMax()),
                       static_cast<int>(cmd.clip.width), static_cast<int>(cmd.clip.height)};
            sdl_->RenderSetClipRect(renderer_, &r);
        } else {
            sdl_->RenderSetClipRect(renderer_, nullptr);
        }
        // With a null texture, also after a failed upload, the triangles are drawn in their vertex
        // colours alone.
        SDL_Texture* t = cmd.texture ? textureFor(cmd.texture) : nullptr;
        sdl_->RenderGeometry(renderer_, t, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }
}

void WindowDrawer::present() { sdl_->RenderPresent(renderer_); }

bool WindowDrawer::readPixels(std::vector<uint8_t>& out) const {
    // Uses the size from the last updateSize(), 4 bytes a pixel: 640x480 gives 1,228,800 bytes.
    // The vector is resized even when the read then fails.
    out.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    return sdl_->RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, out.data(), width_ * 4) == 0;
}

// This is the renderer's output in pixels, which can differ from the window's size on high-density
// displays. It needs the renderer, so open() calls it after creating one.
void WindowDrawer::updateSize() { sdl_->GetRendererOutputSize(renderer_, &width_, &height_); }

void WindowDrawer::setScreenSaverAllowed(bool allowed) {
    if (allowed == (sdl_->IsScreenSaverEnabled() == SDL_TRUE)) return;
    if (allowed)
        sdl_->EnableScreenSaver();
    else
        sdl_->DisableScreenSaver();
}

}  // namespace engine
