#include "engine/render/WindowDrawer.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <cstring>

namespace engine {

std::unique_ptr<WindowDrawer> WindowDrawer::open(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::error("WindowDrawer: no video: {}", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<WindowDrawer> d(new WindowDrawer());
    d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE);
    if (!d->window_) {
        log::error("WindowDrawer: cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!d->renderer_) d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!d->renderer_) {
        log::error("WindowDrawer: no renderer: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
    d->updateSize();
    SDL_StartTextInput();
    return d;
}

WindowDrawer::~WindowDrawer() {
    for (auto& [key, u] : textures_) SDL_DestroyTexture(u.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Texture* WindowDrawer::textureFor(const std::shared_ptr<Texture2D>& texture) {
    Uploaded& u = textures_[texture.get()];
    u.source = texture;
    const int w = texture->width(), h = texture->height();
    int tw = 0, th = 0;
    if (u.texture) SDL_QueryTexture(u.texture, nullptr, nullptr, &tw, &th);
    if (u.texture && (tw != w || th != h)) {
        SDL_DestroyTexture(u.texture);
        u.texture = nullptr;
    }
    if (!u.texture && w > 0 && h > 0) {
        u.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!u.texture) {
            log::error("WindowDrawer: cannot make a {}x{} texture: {}", w, h, SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
        u.version = 0;
    }
    if (u.texture && u.version != texture->version()) {
        // Our rows go bottom first, SDL's top first.
        const size_t row = static_cast<size_t>(w) * 4;
        flipped_.resize(row * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(&flipped_[static_cast<size_t>(h - 1 - y) * row],
                        &texture->pixels()[static_cast<size_t>(y) * row], row);
        SDL_UpdateTexture(u.texture, nullptr, flipped_.data(), static_cast<int>(row));
        u.version = texture->version();
    }
    return u.texture;
}

void WindowDrawer::draw(const DrawList& list) {
    updateSize();
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, background.a);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    // Forget uploads whose textures are gone (their addresses may be reused).
    for (auto it = textures_.begin(); it != textures_.end();)
        if (it->second.source.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    vertices_.resize(list.vertices.size());
    const float h = static_cast<float>(height_);
    for (size_t i = 0; i < list.vertices.size(); ++i) {
        const UIVertex& v = list.vertices[i];
        vertices_[i] = SDL_Vertex{{v.position.x, h - v.position.y},
                                  {v.color.r, v.color.g, v.color.b, v.color.a},
                                  {v.uv0.x, 1.0f - v.uv0.y}};
    }
    for (const DrawCommand& cmd : list.commands) {
        if (cmd.indexCount == 0 || cmd.firstIndex + cmd.indexCount > list.indices.size()) continue;
        indices_.resize(cmd.indexCount);
        for (uint32_t i = 0; i < cmd.indexCount; ++i)
            indices_[i] = static_cast<int>(list.indices[cmd.firstIndex + i]);
        if (cmd.clipped) {
            SDL_Rect r{static_cast<int>(cmd.clip.xMin()), static_cast<int>(h - cmd.clip.yMax()),
                       static_cast<int>(cmd.clip.width), static_cast<int>(cmd.clip.height)};
            SDL_RenderSetClipRect(renderer_, &r);
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
        }
        SDL_Texture* t = cmd.texture ? textureFor(cmd.texture) : nullptr;
        SDL_RenderGeometry(renderer_, t, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }
}

void WindowDrawer::present() { SDL_RenderPresent(renderer_); }

bool WindowDrawer::readPixels(std::vector<uint8_t>& out) const {
    out.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, out.data(), width_ * 4) == 0;
}

void WindowDrawer::updateSize() { SDL_GetRendererOutputSize(renderer_, &width_, &height_); }

void WindowDrawer::setScreenSaverAllowed(bool allowed) {
    if (allowed == (SDL_IsScreenSaverEnabled() == SDL_TRUE)) return;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

}  // namespace engine
