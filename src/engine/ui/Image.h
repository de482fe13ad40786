#pragma once
// Graphics that show a picture over their rectangle: Image (a sprite, tinted with the colour)
// and RawImage (a whole texture or a part of it given in texture coordinates).
//
// An image is drawn in one of four kinds:
// - Simple: the sprite stretched over the rectangle;
// - Sliced: the sprite's borders keep their size (in canvas units, as the native size counts
//   them) and only the middle stretches; borders wider than the rectangle shrink to fit it;
// - Tiled: the middle is repeated at its native size (the last row and column cut), the borders
//   repeated along their edges; at most kMaxTiles tiles, larger ones beyond that;
// - Filled: only a part is shown, fillAmount (0 to 1) of it: a strip growing from an edge
//   (Horizontal, Vertical), or a sector growing about a corner (Radial90), an edge's middle
//   (Radial180) or the centre (Radial360), clockwise or not.
// Sliced and Tiled fill the middle only with fillCenter; without a sprite or without borders,
// Sliced draws as Simple.
#include "engine/render/Sprite.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Image : public Graphic, public RaycastFilter {
    QM_COMPONENT(Image)
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    static constexpr int kMaxTiles = 16000;

    Type type() const { return type_; }
    void setType(Type type);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod method);
    // Where a fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: the
    // corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right. Radial180: the edge 0
    // bottom, 1 left, 2 top, 3 right. Radial360: the direction towards 0 bottom, 1 right, 2 top,
    // 3 left (strips start at the far edge from any origin but 0). Others are held to 0..3.
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int origin);
    // Held to 0..1 (a value that is no number counts as 0).
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool clockwise);
    bool fillCenter() const { return fillCenter_; }
    void setFillCenter(bool fill);
    // Whether the sprite has borders to slice by.
    bool hasBorder() const;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> sprite);
    // The name the sprite was set by in a template (see spriteLoader()); empty otherwise.
    const std::string& spriteName() const { return spriteName_; }
    void setSpriteName(std::string name);

    // The rectangle takes the sprite's size in canvas units.
    void setNativeSize();

    std::shared_ptr<Texture2D> mainTexture() const override;
    Vector2 preferredSize() const override;
    // Every point of the rectangle hits; hit-testing images with holes override this.
    bool isRaycastLocationValid(Vector2 screenPoint) const override { return true; }

    // Turns a template's sprite name into a sprite; by default the name is an image file path.
    using SpriteLoader = std::function<std::shared_ptr<Sprite>(const std::string& name)>;
    static SpriteLoader& spriteLoader();

protected:
    void onPopulateMesh(VertexHelper& vh) override;

private:
    // Canvas units of one sprite pixel.
    float unitsPerPixel() const;
    void addSliced(VertexHelper& vh, Rect r, Color32 c) const;
    void addTiled(VertexHelper& vh, Rect r, Color32 c) const;
    void addFilled(VertexHelper& vh, Rect r, Color32 c, Vector4 uv) const;

    std::shared_ptr<Sprite> sprite_;
    std::string spriteName_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
};

class RawImage : public Graphic {
    QM_COMPONENT(RawImage)
public:
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture2D> t);
    // The part of the texture shown, in texture coordinates.
    Rect uvRect() const { return uvRect_; }
    void setUvRect(Rect r);
    void setNativeSize();

    std::shared_ptr<Texture2D> mainTexture() const override;
    Vector2 preferredSize() const override;

protected:
    void onPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

// Fills vh with one quad over `r` in colour `c` with texture coordinates `uv` (uMin, vMin,
// uMax, vMax); the corners go bottom-left, top-left, top-right, bottom-right.
void addRectQuad(VertexHelper& vh, Rect r, Color32 c, Vector4 uv);

// Registers the fields of an image type: the graphic's, "sprite" (by name, see spriteLoader()),
// "type", "fillMethod", "fillOrigin", "fillAmount", "fillClockwise" and "fillCenter". Kinds
// and methods out of range are refused with an error line.
template <class C>
void imageFields(ComponentTypeBuilder<C>& b) {
    graphicFields(b);
    b.field("sprite", static_cast<const std::string& (C::*)() const>(&Image::spriteName),
            static_cast<void (C::*)(std::string)>(&Image::setSpriteName))
        .field("type", static_cast<Image::Type (C::*)() const>(&Image::type),
               static_cast<void (C::*)(Image::Type)>(&Image::setType))
        .field("fillMethod", static_cast<Image::FillMethod (C::*)() const>(&Image::fillMethod),
               static_cast<void (C::*)(Image::FillMethod)>(&Image::setFillMethod))
        .field("fillOrigin", static_cast<int (C::*)() const>(&Image::fillOrigin),
               static_cast<void (C::*)(int)>(&Image::setFillOrigin))
        .field("fillAmount", static_cast<float (C::*)() const>(&Image::fillAmount),
               static_cast<void (C::*)(float)>(&Image::setFillAmount))
        .field("fillClockwise", static_cast<bool (C::*)() const>(&Image::fillClockwise),
               static_cast<void (C::*)(bool)>(&Image::setFillClockwise))
        .field("fillCenter", static_cast<bool (C::*)() const>(&Image::fillCenter),
               static_cast<void (C::*)(bool)>(&Image::setFillCenter));
}

}  // namespace engine
