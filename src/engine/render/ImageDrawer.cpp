/*
 * Rasterises a draw list on the CPU, in list order, so later triangles blend over earlier ones.
 * Drawing clears the image, converts each triangle's vertices to float colours and tests the pixel
 * centres in its bounds against its three edges; the edge values then serve as weights for colour
 * and texture coordinates. Depth and materials play no part. Coordinates count up from the bottom
 * while the stored rows run from the top, so each access to the image by y flips the row.
 */
#include "engine/render/ImageDrawer.h"

#include "engine/base/Log.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace engine {

struct ImageDrawer::Vertex {
    float x, y;
    float r, g, b, a;  // 0..1
    float u, v;
};

namespace {

struct Sample {
    float r, g, b, a;
};

// Bilinear, clamped to the edge; u, v in 0..1 with v = 0 at the bottom row.
Sample sample(const Texture2D& t, float u, float v) {
    const int w = t.width(), h = t.height();
    // A texture without pixels counts as opaque white, leaving the vertex colours as they are.
    if (w == 0 || h == 0) return {1, 1, 1, 1};
    // Texel centres lie at halves, hence the shift. In a texture 4 wide, u = 0.5 gives x = 1.5:
    // halfway between texels 1 and 2.
    float x = u * static_cast<float>(w) - 0.5f, y = v * static_cast<float>(h) - 0.5f;
    float fx = std::floor(x), fy = std::floor(y);
    float tx = x - fx, ty = y - fy;
    // Clamped after the fraction is taken: at u = 0 and width 4, x is -0.5, both neighbours become
    // texel 0, and the fraction no longer matters.
    int x0 = std::clamp(static_cast<int>(fx), 0, w - 1), x1 = std::clamp(static_cast<int>(fx) + 1, 0, w - 1);
    int y0 = std::clamp(static_cast<int>(fy), 0, h - 1), y1 = std::clamp(static_cast<int>(fy) + 1, 0, h - 1);
    const auto& p = t.pixels();
    auto at = [&](int px, int py, int ch) {
        return static_cast<float>(
            p[(static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 4 +
              static_cast<size_t>(ch)]);
    };
    float out[4];
    for (int ch = 0; ch < 4; ++ch) {
        // The row y1 is the upper one, because v grows upwards from row 0.
        float top = at(x0, y1, ch) + (at(x1, y1, ch) - at(x0, y1, ch)) * tx;
        float bottom = at(x0, y0, ch) + (at(x1, y0, ch) - at(x0, y0, ch)) * tx;
        out[ch] = (bottom + (top - bottom) * ty) / 255.0f;
    }
    return {out[0], out[1], out[2], out[3]};
}

// Twice the signed area of the triangle a, b, p: positive when p is to the left of the line from a
// to b, zero on it. For (0, 0), (4, 0) and (0, 3) it is 12.
float edge(float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Pixels on an edge belong to the triangle only for its top and left edges (counter-clockwise,
// Y up), so two triangles sharing an edge do not both draw it.
bool topLeft(float ax, float ay, float bx, float by) {
    // In the square (0, 0), (4, 0), (4, 4), (0, 4), the left edge runs down and the top edge runs
    // towards smaller x. Neighbours walk a shared edge in opposite directions, so just one of them
    // owns it.
    float dx = bx - ax, dy = by - ay;
    return dy < 0 || (dy == 0 && dx < 0);
}

}  // namespace

ImageDrawer::ImageDrawer(int width, int height) { resize(width, height); }

void ImageDrawer::resize(int width, int height) {
    // At least one pixel each way, so the image is never empty. Earlier contents are dropped for
    // transparent black.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

Color32 ImageDrawer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // With a height of 3, y = 0 is stored in row 2.
    const uint8_t* p = &pixels_[(static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) +
                                 static_cast<size_t>(x)) *
                                4];
    return {p[0], p[1], p[2], p[3]};
}

void ImageDrawer::clear(Color32 c) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = c.r;
        pixels_[i + 1] = c.g;
        pixels_[i + 2] = c.b;
        pixels_[i + 3] = c.a;
    }
}

void ImageDrawer::draw(const DrawList& list) {
    clear(background);
    const Rect whole{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    // Does no range check of its own; the loop below tests all three indices before calling it.
    auto vertex = [&](uint32_t i) {
        const UIVertex& v = list.vertices[i];
        return Vertex{v.position.x,
                      v.position.y,
                      v.color.r / 255.0f,
                      v.color.g / 255.0f,
                      v.color.b / 255.0f,
                      v.color.a / 255.0f,
                      v.uv0.x,
                      v.uv0.y};
    };
    for (const DrawCommand& cmd : list.commands) {
        const Texture2D& texture = cmd.texture ? *cmd.texture : *Texture2D::white();
        const Rect clip = cmd.clipped ? cmd.clip : whole;
        const uint32_t end =
            std::min<uint32_t>(cmd.firstIndex + cmd.indexCount, static_cast<uint32_t>(list.indices.size()));
        for (uint32_t i = cmd.firstIndex; i + 2 < end; i += 3) {
            uint32_t a = list.indices[i], b = list.indices[i + 1], c = list.indices[i + 2];
            if (a >= list.vertices.size() || b >= list.vertices.size() || c >= list.vertices.size()) continue;
            triangle(vertex(a), vertex(b), vertex(c), texture, clip);
        }
    }
}

void ImageDrawer::triangle(const Vertex& a, const Vertex& b0, const Vertex& c0, const Texture2D& texture,
                           const Rect& clip) {
    float area = edge(a.x, a.y, b0.x, b0.y, c0.x, c0.y);
    // A flat triangle covers nothing and would divide by zero below. An infinite or NaN position
    // also makes the area non-finite, so it stops here, before the casts to int.
    if (area == 0 || !std::isfinite(area)) return;
    // A clockwise triangle has two corners swapped, so that inside means non-negative for all
    // three edges and topLeft gets the winding it expects. Both windings are therefore drawn.
    const Vertex& b = area > 0 ? b0 : c0;
    const Vertex& c = area > 0 ? c0 : b0;
    area = std::fabs(area);
    float minX = std::max({std::min({a.x, b.x, c.x}), clip.xMin(), 0.0f});
    float maxX = std::min({std::max({a.x, b.x, c.x}), clip.xMax(), static_cast<float>(width_)});
    float minY = std::max({std::min({a.y, b.y, c.y}), clip.yMin(), 0.0f});
    float maxY = std::min({std::max({a.y, b.y, c.y}), clip.yMax(), static_cast<float>(height_)});
    if (minX >= maxX || minY >= maxY) return;
    // Rounded outwards so no candidate pixel is missed; the tests on centres below decide. The
    // bounds were already cut to the image, so the loops stay within its rows and columns.
    int x0 = static_cast<int>(std::floor(minX)), x1 = static_cast<int>(std::ceil(maxX));
    int y0 = static_cast<int>(std::floor(minY)), y1 = static_cast<int>(std::ceil(maxY));
    const bool tl0 = topLeft(b.x, b.y, c.x, c.y), tl1 = topLeft(c.x, c.y, a.x, a.y),
               tl2 = topLeft(a.x, a.y, b.x, b.y);
    for (int py = y0; py < y1; ++py) {
        float cy = static_cast<float>(py) + 0.5f;
        // The minimum is inclusive and the maximum exclusive, so clips that meet at a line do not
        // both take a centre lying on it.
        if (cy < clip.yMin() || cy >= clip.yMax()) continue;
        uint8_t* row = &pixels_[static_cast<size_t>(height_ - 1 - py) * static_cast<size_t>(width_) * 4];
        for (int px = x0; px < x1; ++px) {
            float cx = static_cast<float>(px) + 0.5f;
            if (cx < clip.xMin() || cx >= clip.xMax()) continue;
            // Each value belongs to the corner opposite its edge, and the three add up to the
            // area. Dividing by it turns them into weights that sum to 1.
            float w0 = edge(b.x, b.y, c.x, c.y, cx, cy);
            float w1 = edge(c.x, c.y, a.x, a.y, cx, cy);
            float w2 = edge(a.x, a.y, b.x, b.y, cx, cy);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // A centre exactly on an edge counts only if this triangle owns that edge.
            if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
            w0 /= area;
            w1 /= area;
            w2 /= area;
            Sample s = sample(texture, a.u * w0 + b.u * w1 + c.u * w2, a.v * w0 + b.v * w1 + c.v * w2);
            // The texture's colour is multiplied by the interpolated vertex colour, alpha
            // included.
            float sr = s.r * (a.r * w0 + b.r * w1 + c.r * w2);
            float sg = s.g * (a.g * w0 + b.g * w1 + c.g * w2);
            float sb = s.b * (a.b * w0 + b.b * w1 + c.b * w2);
            float sa = s.a * (a.a * w0 + b.a * w1 + c.a * w2);
            if (sa <= 0) continue;
            uint8_t* p = row + static_cast<size_t>(px) * 4;
            auto blend = [sa](uint8_t dst, float src) {
                // White at alpha 0.5 over 200 gives 127.5 + 100 = 227.5, stored as 228.
                float out = src * 255.0f * sa + static_cast<float>(dst) * (1 - sa);
                return static_cast<uint8_t>(std::lround(std::clamp(out, 0.0f, 255.0f)));
            };
            p[0] = blend(p[0], sr);
            p[1] = blend(p[1], sg);
            p[2] = blend(p[2], sb);
            // Alpha adds up as coverage and is not scaled by itself: 0.5 over 0 gives 128, and
            // over 255 it stays 255.
            p[3] = static_cast<uint8_t>(
                std::lround(std::clamp(sa * 255.0f + static_cast<float>(p[3]) * (1 - sa), 0.0f, 255.0f)));
        }
    }
}

bool ImageDrawer::writePng(const std::string& path) const {
    namespace fs = std::filesystem;
    // Placed beside the target so the rename stays in one directory; an existing image at the path
    // is replaced only once the new one has been written.
    const std::string temp = path + ".tmp";
    if (!stbi_write_png(temp.c_str(), width_, height_, 4, pixels_.data(), width_ * 4)) {
        log::error("ImageDrawer: cannot write {}", temp);
        return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        log::error("ImageDrawer: cannot move {} to {}: {}", temp, path, ec.message());
        // This reuses ec, so the rename's message is logged first.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
