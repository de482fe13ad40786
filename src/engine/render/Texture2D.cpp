#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

Texture2D::Texture2D(int width, int height, Format format, std::string name)
    : Object(std::move(name)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {
    if (format_ == Format::Alpha8)
        for (size_t i = 0; i < pixels_.size(); i += 4) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
}

std::shared_ptr<Texture2D> Texture2D::loadFromMemory(std::span<const uint8_t> bytes,
                                                     const std::string& what) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        log::error("Texture2D: cannot load {}: {} bytes", what, bytes.size());
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        log::error("Texture2D: cannot load {}: {}", what, stbi_failure_reason());
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>(w, h, Format::RGBA32, what);
    // Image files store the top row first; textures keep the bottom row first.
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(texture->pixels_.data() + static_cast<size_t>(h - 1 - y) * row,
                    data + static_cast<size_t>(y) * row, row);
    stbi_image_free(data);
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::loadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error("Texture2D: cannot open {}", path);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return loadFromMemory(bytes, path);
}

std::shared_ptr<Texture2D> Texture2D::fromAlphaBitmap(int width, int height, std::span<const uint8_t> alpha) {
    auto texture = std::make_shared<Texture2D>(0, 0, Format::Alpha8, "FontAtlas");
    texture->updateFromAlphaBitmap(width, height, alpha);
    return texture;
}

void Texture2D::updateFromAlphaBitmap(int width, int height, std::span<const uint8_t> alpha) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    width_ = width;
    height_ = height;
    format_ = Format::Alpha8;
    pixels_.resize(count * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t from = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            size_t to = from * 4;
            uint8_t a = from < alpha.size() ? alpha[from] : 0;
            pixels_[to] = pixels_[to + 1] = pixels_[to + 2] = 255;
            pixels_[to + 3] = a;
        }
    ++version_;
}

Color32 Texture2D::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::setPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    if (format_ == Format::Alpha8) c = {255, 255, 255, c.a};
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    ++version_;
}

bool Texture2D::setPixels(int x, int y, int blockWidth, int blockHeight, Color32 c) {
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x > width_ - blockWidth ||
        y > height_ - blockHeight) {
        log::error("Texture2D: block {}x{} at ({}, {}) is outside the {}x{} texture", blockWidth, blockHeight,
                   x, y, width_, height_);
        return false;
    }
    if (format_ == Format::Alpha8) c = {255, 255, 255, c.a};
    for (int j = y; j < y + blockHeight; ++j)
        for (int i = x; i < x + blockWidth; ++i) {
            uint8_t* p =
                &pixels_[(static_cast<size_t>(j) * static_cast<size_t>(width_) + static_cast<size_t>(i)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    ++version_;
    return true;
}

void Texture2D::fill(Color32 c) { setPixels(0, 0, width_, height_, c); }

const std::shared_ptr<Texture2D>& Texture2D::white() {
    static const std::shared_ptr<Texture2D> texture = [] {
        auto t = std::make_shared<Texture2D>(1, 1, Format::RGBA32, "White");
        t->fill({255, 255, 255, 255});
        return t;
    }();
    return texture;
}

}  // namespace engine
