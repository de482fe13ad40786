#pragma once
// Graphics that show a picture over their rectangle: Image (a sprite, tinted with the colour)
// and RawImage (a whole texture or a part of it given in texture coordinates).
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
    std::shared_ptr<Sprite> sprite_;
    std::string spriteName_;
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

// Registers the fields of an image type: the graphic's and "sprite" (by name, see spriteLoader()).
template <class C>
void imageFields(ComponentTypeBuilder<C>& b) {
    graphicFields(b);
    b.field("sprite", static_cast<const std::string& (C::*)() const>(&Image::spriteName),
            static_cast<void (C::*)(std::string)>(&Image::setSpriteName));
}

}  // namespace engine
