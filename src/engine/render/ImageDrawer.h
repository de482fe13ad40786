#pragma once
// Draws a frame on the CPU into an RGBA image: textured, vertex-coloured triangles blended over
// what is there (source alpha), sampled bilinearly, each pixel covered when its centre is inside
// (edges shared by two triangles are drawn once). It needs no display: tests read its pixels
// and screenshots are written from it as PNG.
#include "engine/render/Drawer.h"

#include <string>
#include <vector>

namespace engine {

class ImageDrawer : public Drawer {
public:
    ImageDrawer(int width, int height);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void resize(int width, int height);
    void draw(const DrawList& list) override;

    // Pixel (x, y) with y = 0 at the bottom, as the UI counts; transparent outside the image.
    Color32 pixel(int x, int y) const;
    // Rows top first, 4 bytes a pixel.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // Writes the image as PNG through a temporary file renamed into place; false and an error
    // line when it cannot.
    bool writePng(const std::string& path) const;

private:
    struct Vertex;
    void clear(Color32 c);
    void triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Texture2D& texture,
                  const Rect& clip);
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
