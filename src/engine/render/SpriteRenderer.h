#pragma once
// A sprite drawn in the scene as a quad in the object's XY plane, facing a camera that looks down
// +Z: its size is the sprite's rectangle in pixels over its pixels per unit, and the object's
// origin is at the sprite's pivot. Tinted with a colour (the vertex colours), mirrored about the
// pivot by flipX and flipY. Drawn sliced, the quad takes `size` (units) and the sprite's borders
// keep their size while the middle stretches.
//
// Materials: "Sprites/Default" unless others are set. The sprite's texture reaches the shader as
// "_MainTex" of a copy of the material, made again only when the material or the sprite changes.
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class SpriteDrawMode { Simple, Sliced };

class SpriteRenderer : public Renderer {
    QM_COMPONENT(SpriteRenderer)
public:
    SpriteRenderer();

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> sprite);
    // The name the sprite was set by in a template (see spriteLoader()); empty otherwise.
    const std::string& spriteName() const { return spriteName_; }
    void setSpriteName(std::string name);

    Color color() const { return color_; }
    void setColor(Color c);
    bool flipX() const { return flipX_; }
    void setFlipX(bool on);
    bool flipY() const { return flipY_; }
    void setFlipY(bool on);

    // An unknown mode is refused with an error line.
    SpriteDrawMode drawMode() const { return drawMode_; }
    void setDrawMode(SpriteDrawMode mode);
    // The quad's size in units when sliced (negative sides count as 0); the sprite's own size
    // when simple.
    Vector2 size() const;
    void setSize(Vector2 size);

    Bounds bounds() const override;
    void render(RenderSink& sink, const RenderView& view) override;

    // The quad as last built (object space), for whoever inspects what is drawn.
    const Mesh& mesh() const { return mesh_; }

    // Turns a template's sprite name into a sprite; by default the name is an image file path
    // and the sprite is the whole image.
    using SpriteLoader = std::function<std::shared_ptr<Sprite>(const std::string& name)>;
    static SpriteLoader& spriteLoader();

    // The material sprite renderers start with.
    static const std::shared_ptr<Material>& defaultMaterial();

private:
    // Object-space rectangle of the quad (before flipping).
    Rect localRect() const;
    void rebuild();

    std::shared_ptr<Sprite> sprite_;
    std::string spriteName_;
    Color color_ = Color::white();
    bool flipX_ = false, flipY_ = false;
    SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
    Vector2 size_{1, 1};
    Mesh mesh_{"SpriteRenderer"};
    bool dirty_ = true;
};

}  // namespace engine
