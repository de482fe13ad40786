/*
 * Creates, loads and edits RGBA pixel buffers held in memory. Loading goes through a chain of
 * checks, each ending in an error line and null: length, signature, PNG chunk lengths, header,
 * decode limits, and only then the decoder. The decoder's buffer is adopted with its own free
 * function, while other textures use zeroed memory from allocatePixels(). Pixel writes made here
 * raise version_ once per call and keep Alpha8 textures white, with only their alpha varying.
 * width_, height_ and pixelBytes_ must change together, since pixel offsets are computed from the
 * size.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace engine {
namespace {

// Each limit is atomic on its own, not the two as a pair, so both should be set before any loading
// starts.
std::atomic<int> maxDecodeWidth{Texture2D::DecodeLimits{}.maxWidth};
std::atomic<int> maxDecodeHeight{Texture2D::DecodeLimits{}.maxHeight};

// The decoder reads more formats than PNG and JPEG, each with its own ways to declare a huge
// image in a few bytes; textures come only in these two, so nothing else reaches it.
const char* textureFormatOf(std::span<const uint8_t> bytes) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= sizeof png && std::memcmp(bytes.data(), png, sizeof png) == 0) return "PNG";
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return "JPEG";
    return nullptr;
}

// The decoder sizes its buffer for a PNG chunk by the chunk's declared length before it finds
// that the bytes are not there, so a few bytes could make it reserve gigabytes.
bool pngChunksFit(std::span<const uint8_t> bytes) {
    size_t at = 8;  // past the signature
    while (at < bytes.size()) {
        // at is below the size here, so the subtraction cannot wrap. The smallest chunk, one
        // without data, takes 12 bytes.
        if (bytes.size() - at < 12) return false;  // length, type and checksum
        // Big-endian: 00 00 01 02 is 258. Widening each byte first keeps a high first byte from
        // shifting into an int's sign bit.
        const size_t length = size_t{bytes[at]} << 24 | size_t{bytes[at + 1]} << 16 | size_t{bytes[at + 2]} << 8 |
                              size_t{bytes[at + 3]};
        // Compared by subtraction, so a huge length cannot overflow a sum: with 20 bytes left, at
        // most 8 may be data.
        if (length > bytes.size() - at - 12) return false;
        if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) return true;
        // A 13-byte chunk at 8 puts the next one at 33.
        at += 12 + length;
    }
    // Chunks that end exactly with the data pass even without an IEND; the decoder judges the
    // rest.
    return true;
}

void freeDecoded(void* pixels) { stbi_image_free(pixels); }

}  // namespace

Texture2D::DecodeLimits Texture2D::decodeLimits() { return {maxDecodeWidth.load(), maxDecodeHeight.load()}; }

void Texture2D::setDecodeLimits(DecodeLimits limits) {
    maxDecodeWidth.store(limits.maxWidth);
    maxDecodeHeight.store(limits.maxHeight);
}

// Zeroed memory reads as transparent black. The result is null for 0 bytes, and the deleter must
// stay std::free because the memory comes from calloc.
Texture2D::PixelMemory Texture2D::allocatePixels(size_t bytes) {
    if (bytes == 0) return {nullptr, &std::free};
    void* memory = std::calloc(bytes, 1);
    if (!memory) throw std::bad_alloc();
    return {static_cast<uint8_t*>(memory), &std::free};
}

// Negative sizes become 0. The pixel members are initialised from width_ and height_, which works
// because the class declares those first. The casts come before the multiplication: 30000 x 30000
// x 4 would overflow an int.
Texture2D::Texture2D(int width, int height, Format format, std::string name)
    : Object(std::move(name)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      pixels_(allocatePixels(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4)),
      pixelBytes_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    // Colour is set to white here; alpha stays 0 from the zeroed memory.
    if (format_ == Format::Alpha8)
        for (size_t i = 0; i < pixelBytes_; i += 4) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
}

std::shared_ptr<Texture2D> Texture2D::loadFromMemory(std::span<const uint8_t> bytes,
                                                     const std::string& what) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        log::error("Texture2D: cannot load {}: {} bytes", what, bytes.size());
        return nullptr;
    }
    const char* format = textureFormatOf(bytes);
    if (!format) {
        log::error("Texture2D: cannot load {}: not a PNG or JPEG image", what);
        return nullptr;
    }
    if (std::strcmp(format, "PNG") == 0 && !pngChunksFit(bytes)) {
        log::error("Texture2D: cannot load {}: a PNG chunk runs past the end of the data", what);
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        log::error("Texture2D: cannot load {}: broken {} header: {}", what, format, stbi_failure_reason());
        return nullptr;
    }
    const DecodeLimits limits = decodeLimits();
    if (w > limits.maxWidth || h > limits.maxHeight) {
        log::error("Texture2D: cannot load {}: the {} image is {} x {}, beyond the limit of {} x {}", what,
                   format, w, h, limits.maxWidth, limits.maxHeight);
        return nullptr;
    }
    // Image files store the top row first; textures keep the bottom row first. The decoder flips
    // in place, and its buffer becomes the texture's, so the pixels are never held twice.
    stbi_set_flip_vertically_on_load_thread(1);
    int decodedWidth = 0, decodedHeight = 0;
    // The final 4 asks for RGBA whatever the file holds; channels only receives the file's own
    // count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &decodedWidth,
                                          &decodedHeight, &channels, 4);
    // The flip setting belongs to the thread, so it is reset before any return to leave other
    // decoding on this thread unflipped.
    stbi_set_flip_vertically_on_load_thread(0);
    if (!data) {
        log::error("Texture2D: cannot load {}: {}", what, stbi_failure_reason());
        return nullptr;
    }
    // Owned from here on, so the size check below can return without leaking the buffer.
    PixelMemory pixels(data, &freeDecoded);
    if (decodedWidth != w || decodedHeight != h) {
        log::error("Texture2D: cannot load {}: decoded as {} x {}, its header says {} x {}", what, decodedWidth,
                   decodedHeight, w, h);
        return nullptr;
    }
    // A 0 x 0 texture allocates nothing, and moving the pointer in brings its deleter along.
    // pixelBytes_ must match the adopted buffer, which the size check above ensures.
    auto texture = std::make_shared<Texture2D>(0, 0, Format::RGBA32, what);
    texture->width_ = w;
    texture->height_ = h;
    texture->pixels_ = std::move(pixels);
    texture->pixelBytes_ = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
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
    // The buffer is kept when the byte count is unchanged, even for another shape: 4 x 2 and 2 x 4
    // both take 32 bytes. That works because the loop rewrites every pixel.
    if (count * 4 != pixelBytes_) {
        pixels_ = allocatePixels(count * 4);
        pixelBytes_ = count * 4;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            size_t from = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            size_t to = from * 4;
            // A bitmap that is too short leaves the remaining pixels transparent; surplus bytes
            // are ignored.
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
    // Written as x > width_ - blockWidth because x + blockWidth could overflow. In a texture 8
    // wide, a block of 3 fits up to x = 5.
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
