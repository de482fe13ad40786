#pragma once
// A 2-D image in memory, RGBA 8 bits per channel, row 0 at texture coordinate v = 0. Images
// loaded from PNG or JPEG bytes keep their bottom row there, as the UI meshes address them.
// Textures made from an 8-bit alpha bitmap (the glyph atlas: white with the bitmap as alpha)
// keep the bitmap's first row there, so the texture coordinates the text generator gives into
// the atlas address the texture as they are. Drawers keep their own copies on the device and
// watch version() to know when the pixels changed.
//
// Only PNG and JPEG bytes are decoded, and only up to the decode limits: the size is read from
// the image's header before any pixel memory is taken, so a small file declaring a huge image
// costs nothing.
//
// How the texture is sampled where scene materials use it: its wrap mode (repeat, clamp to the
// edge, mirror), filter (nearest texel, bilinear, trilinear between mipmap levels) and whether
// it has mipmaps (made on the device at upload; trilinear without them samples bilinearly). The
// UI samples every texture bilinearly, clamped.
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace engine {

enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture2D : public Object {
public:
    // Alpha8 textures store only coverage; their pixels read as white with that alpha.
    enum class Format { RGBA32, Alpha8 };

    // The largest image decoded (a process-wide setting; set it at start, before loading). The
    // default keeps a decoded RGBA image within 256 MiB, which a phone can hold.
    struct DecodeLimits {
        int maxWidth = 8192;
        int maxHeight = 8192;
    };
    static DecodeLimits decodeLimits();
    static void setDecodeLimits(DecodeLimits limits);

    Texture2D(int width, int height, Format format = Format::RGBA32, std::string name = "Texture2D");

    // Null and an error line naming `what` when the bytes are no PNG or JPEG image, are broken,
    // or declare an image beyond the decode limits.
    static std::shared_ptr<Texture2D> loadFromMemory(std::span<const uint8_t> bytes,
                                                     const std::string& what = "image");
    static std::shared_ptr<Texture2D> loadFromFile(const std::string& path);
    // White pixels carrying `alpha` (width x height bytes, row by row, the first at v = 0).
    static std::shared_ptr<Texture2D> fromAlphaBitmap(int width, int height, std::span<const uint8_t> alpha);

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    // Grows by one for every change of the pixels.
    uint64_t version() const { return version_; }

    TextureWrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
    FilterMode filterMode() const { return filterMode_; }
    void setFilterMode(FilterMode mode) { filterMode_ = mode; }
    bool mipmaps() const { return mipmaps_; }
    // Counts as a change of the pixels: the device copy is made again.
    void setMipmaps(bool mipmaps) {
        if (mipmaps != mipmaps_) ++version_;
        mipmaps_ = mipmaps;
    }

    // Pixel (x, y) of row y (v = 0 is row 0); out of range reads transparent black.
    Color32 pixel(int x, int y) const;
    void setPixel(int x, int y, Color32 c);
    // Fills a block; refused (false, nothing changes) when it does not lie inside the texture.
    bool setPixels(int x, int y, int blockWidth, int blockHeight, Color32 c);
    void fill(Color32 c);
    // Replaces the pixels with an alpha bitmap of the same layout as fromAlphaBitmap takes;
    // resizes when the size differs.
    void updateFromAlphaBitmap(int width, int height, std::span<const uint8_t> alpha);
    // Marks the pixels as changed (after writes through mutablePixels()).
    void apply() { ++version_; }

    // Row-major, row 0 first, 4 bytes a pixel.
    std::span<const uint8_t> pixels() const { return {pixels_.get(), pixelBytes_}; }
    std::span<uint8_t> mutablePixels() { return {pixels_.get(), pixelBytes_}; }

    // A 1 x 1 opaque white texture shared by everything drawn untextured.
    static const std::shared_ptr<Texture2D>& white();

private:
    // Pixel memory comes either from us or from the image decoder, which frees its own.
    using PixelMemory = std::unique_ptr<uint8_t[], void (*)(void*)>;
    static PixelMemory allocatePixels(size_t bytes);

    int width_, height_;
    Format format_;
    uint64_t version_ = 1;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    FilterMode filterMode_ = FilterMode::Bilinear;
    bool mipmaps_ = false;
    PixelMemory pixels_{nullptr, &std::free};
    size_t pixelBytes_ = 0;
};

}  // namespace engine
