// Textures, sprites and what the UI draws, for scripts.
#include "engine/lua/ClassBinder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroups.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/bindings/UiBindings.h"

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {
namespace {
// Tables of named numbers: Engine.UI.Image.Type and Engine.UI.Image.FillMethod.
struct ImageTypeNames {};
// Has no members; it exists to give ClassBinder a type distinct from ImageTypeNames, as the two
// tables are registered separately.
struct FillMethodNames {};
}  // namespace

// Textures and sprites are held by shared_ptr and cross to scripts inside ScriptOwned. For one
// made by a script, that wrapper holds the first reference; a sprite or image that takes the
// pointer adds its own.
void registerRenderResources(LuaState& lua) {
    // Scripts work with float colors while pixels are kept as Color32, so a color written with
    // setPixel may read back slightly different: a channel comes back as a multiple of 1/255.
    ClassBinder<Texture2D>(lua, "Texture2D", "Engine")
        .base<Object>()
        .constructor([](int width, int height) {
            // Checked before anything is allocated: 0 and 8193 are refused, 1 and 8192 accepted.
            // The largest texture allowed has 8192 x 8192 = 67,108,864 pixels.
            if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
                throw std::invalid_argument("a size of 1..8192 on each side is required");
            return ScriptOwned<Texture2D>{std::make_shared<Texture2D>(width, height)};
        }, {"width", "height"})
        .staticFunction("LoadFromFile",
            [](const std::string& path) { return ScriptOwned<Texture2D>{Texture2D::loadFromFile(path)}; }, {"path"})
        .property("width", &Texture2D::width)
        .property("height", &Texture2D::height)
        .function("getPixel",
                  [](Texture2D& t, int x, int y) {
                      Color32 c = t.pixel(x, y);
                      // The float divisor matters: 51 gives 0.2 and 255 gives 1, while an integer
                      // division would turn all values below 255 into 0.
                      return Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
                  }, {"x", "y"})
        .function("setPixel", [](Texture2D& t, int x, int y, Color c) { t.setPixel(x, y, Color32::from(c)); }, {"x", "y", "color"})
        .function("apply", &Texture2D::apply);

    // There is no constructor and no setter: a sprite comes from Create, and a script that wants
    // another rect or border creates a new one.
    ClassBinder<Sprite>(lua, "Sprite", "Engine")
        .base<Object>()
        .staticFunction("Create",
            [](const std::shared_ptr<Texture2D>& texture, Rect rect, std::optional<Vector2> pivot,
               std::optional<float> pixelsPerUnit, std::optional<Vector4> border) {
                // A shared_ptr argument can be null, so it is tested before the sprite is built
                // around it.
                if (!texture) throw std::invalid_argument("a texture is required");
                // The defaults apply one by one and only to arguments left out. With just a
                // texture and a rect, the sprite gets a centered pivot of (0.5, 0.5), 100 pixels
                // per unit and a default border; a pixelsPerUnit given as 0 is not replaced and is
                // passed on as 0.
                return ScriptOwned<Sprite>{Sprite::create(texture, rect, pivot.value_or(Vector2{0.5f, 0.5f}),
                                                          pixelsPerUnit.value_or(100.0f), border.value_or(Vector4{}))};
            }, {"texture", "rect", "pivot", "pixelsPerUnit", "border"})
        .property("texture", [](Sprite& s) { return ScriptOwned<Texture2D>{s.texture()}; })
        .property("rect", &Sprite::rect)
        .property("pivot", &Sprite::pivot)
        .property("pixelsPerUnit", &Sprite::pixelsPerUnit)
        .property("border", &Sprite::border);
}

namespace {

// Looked up for each call, as scripts may run before a UI exists or after it is gone; in those
// cases it throws and the caller never sees a null registry.
CanvasUpdateRegistry& canvasUpdates() {
    CanvasUpdateRegistry* r = CanvasUpdateRegistry::current();
    if (!r) throw std::runtime_error("there is no UI");
    return *r;
}

}  // namespace

// Enumerations are bound in two ways here. Render mode, image type and fill method travel as
// integers that are range-checked before the cast, because static_cast would accept an unlisted
// number silently. Others, such as a text's alignment, go to the binder as they are.
void registerUiGraphics(LuaState& lua) {
    // offsetMin, offsetMax and rect are given no setter, so scripts change the rectangle through
    // the anchors, pivot, sizeDelta, anchoredPosition or setSizeWithCurrentAnchors.
    ClassBinder<RectTransform>(lua, "RectTransform", "Engine.UI")
        .base<Transform>()
        .property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .property("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .fastProperty("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
        .fastProperty("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
        .property("offsetMin", &RectTransform::offsetMin)
        .property("offsetMax", &RectTransform::offsetMax)
        .property("rect", &RectTransform::rect)
        .function("setSizeWithCurrentAnchors",
                  [](RectTransform& rt, int axis, float size) {
                      // The axis arrives as a plain number, and the cast below would let 2 or -1
                      // through as an Axis with no name.
                      if (axis != 0 && axis != 1) throw std::invalid_argument("axis 0 or 1");
                      rt.setSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
                  },
                  {"axis", "size"})
        // Drivers of a rectangle's properties hear it at the start of the next UI rebuild.
        .function("reapplyDrivenProperties", [](RectTransform& rt) { canvasUpdates().reapplyDrivenProperties(rt); })
        .staticFunction("addReapplyDrivenPropertiesListener",
                        [](std::function<void(RectTransform*)> f) {
                            if (!f) throw std::invalid_argument("a function is required");
                            // The listener is added to the registry that is current now. Its id
                            // has a meaning only there, so it must be removed while that same
                            // registry is still current.
                            return canvasUpdates().onReapplyDrivenProperties.addListener(std::move(f));
                        },
                        {"listener"})
        .staticFunction("removeReapplyDrivenPropertiesListener",
                        [](int id) { return canvasUpdates().onReapplyDrivenProperties.removeListener(id); }, {"id"});

    // The three constants are the same integers that renderMode returns and accepts, so a script
    // can compare or assign them directly.
    ClassBinder<Canvas>(lua, "Canvas", "Engine.UI")
        .base<Component>()
        .property("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder)
        .property("scaleFactor", &Canvas::scaleFactor, &Canvas::setScaleFactor)
        .property("isRootCanvas", &Canvas::isRootCanvas)
        .constant("ScreenSpaceOverlay", static_cast<int>(Canvas::RenderMode::ScreenSpaceOverlay))
        .constant("ScreenSpaceCamera", static_cast<int>(Canvas::RenderMode::ScreenSpaceCamera))
        .constant("WorldSpace", static_cast<int>(Canvas::RenderMode::WorldSpace))
        .property("renderMode", [](Canvas& c) { return static_cast<int>(c.renderMode()); },
                  [](Canvas& c, int mode) {
                      // Relies on ScreenSpaceOverlay being the lowest mode and WorldSpace the
                      // highest, with no gaps between. A mode added after WorldSpace would be
                      // refused until this bound, the message and the constants above are
                      // extended.
                      if (mode < static_cast<int>(Canvas::RenderMode::ScreenSpaceOverlay) ||
                          mode > static_cast<int>(Canvas::RenderMode::WorldSpace))
                          throw std::invalid_argument("render mode " + std::to_string(mode) +
                                                      " is none of Canvas.ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace");
                      c.setRenderMode(static_cast<Canvas::RenderMode>(mode));
                  })
        .property("worldCamera", [](Canvas& c) { return c.worldCamera.get(); },
                  [](Canvas& c, Camera* camera) { c.worldCamera = ObjectRef<Camera>(camera); })
        .property("planeDistance", &Canvas::planeDistance, [](Canvas& c, float d) {
            // Written as !(d > 0) and not d <= 0 so that NaN is caught too, since any ordered
            // comparison with NaN is false. Infinity passes that test and is stopped by isfinite.
            // So 0, -1, NaN and infinity throw, while 0.5 is accepted.
            if (!(d > 0) || !std::isfinite(d))
                throw std::invalid_argument("the plane distance must be a finite number above 0");
            c.setPlaneDistance(d);
        });

    // All four settings are data members named for both reading and writing, so assigning one runs
    // no code of the group; whatever depends on them has to read the fields again to see the
    // change.
    ClassBinder<CanvasGroup>(lua, "CanvasGroup", "Engine.UI")
        .base<Component>()
        .fastProperty("alpha", &CanvasGroup::alpha, &CanvasGroup::alpha)
        .property("interactable", &CanvasGroup::interactable, &CanvasGroup::interactable)
        .property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::blocksRaycasts)
        .property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::ignoreParentGroups);

    // The base of Text, Image and RawImage below, so what they share is bound once here. The
    // material is shared, and the setter moves the script's pointer in. canvas, depth and
    // rectTransform can only be read.
    ClassBinder<Graphic>(lua, "Graphic", "Engine.UI")
        .base<Component>()
        .fastProperty("color", &Graphic::color, &Graphic::setColor)
        .property("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget)
        .property("rectTransform", &Graphic::rectTransform)
        .property("canvas", &Graphic::canvas)
        .property("depth", &Graphic::depth)
        .property(
            "material", [](Graphic& g) { return ScriptOwned<Material>{g.material()}; },
            [](Graphic& g, std::shared_ptr<Material> m) { g.setMaterial(std::move(m)); })
        .function("setVerticesDirty", &Graphic::setVerticesDirty)
        .function("setAllDirty", &Graphic::setAllDirty);

    // The font is exposed as a path string and not as an object. preferredWidth and
    // preferredHeight each call preferredSize() and keep one half of the result, so reading both
    // makes that call twice.
    ClassBinder<Text>(lua, "Text", "Engine.UI")
        .base<Graphic>()
        .property(
            "text", [](Text& t) { return t.text(); }, [](Text& t, std::string s) { t.setText(std::move(s)); })
        .property(
            "font", [](Text& t) { return t.fontPath(); },
            [](Text& t, std::string p) { t.setFontPath(std::move(p)); })
        .property("fontSize", &Text::fontSize, &Text::setFontSize)
        .property("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing)
        .property("supportRichText", &Text::supportRichText, &Text::setSupportRichText)
        .property("alignment", &Text::alignment, &Text::setAlignment)
        .property("horizontalOverflow", &Text::horizontalOverflow, &Text::setHorizontalOverflow)
        .property("verticalOverflow", &Text::verticalOverflow, &Text::setVerticalOverflow)
        .property("fontStyle", &Text::fontStyle, &Text::setFontStyle)
        .property("preferredWidth", [](Text& t) { return t.preferredSize().x; })
        .property("preferredHeight", [](Text& t) { return t.preferredSize().y; });

    // Draws on a Sprite, while RawImage takes a Texture2D directly. fillOrigin and fillAmount go
    // to their setters with no check here, unlike type and fillMethod.
    ClassBinder<Image>(lua, "Image", "Engine.UI")
        .base<Graphic>()
        .property(
            "sprite", [](Image& i) { return ScriptOwned<Sprite>{i.sprite()}; },
            [](Image& i, std::shared_ptr<Sprite> s) { i.setSprite(std::move(s)); })
        .property("type", [](Image& i) { return static_cast<int>(i.type()); },
                  [](Image& i, int type) {
                      // Takes Filled as the highest type and 0 as the lowest, so a type added
                      // after Filled would be refused until this bound moves.
                      if (type < 0 || type > static_cast<int>(Image::Type::Filled))
                          throw std::invalid_argument("no image type " + std::to_string(type));
                      i.setType(static_cast<Image::Type>(type));
                  })
        .property("fillMethod", [](Image& i) { return static_cast<int>(i.fillMethod()); },
                  [](Image& i, int method) {
                      // The same pattern with Radial360 as the highest value; the methods must
                      // stay numbered from 0 without gaps for the check to let through only real
                      // ones.
                      if (method < 0 || method > static_cast<int>(Image::FillMethod::Radial360))
                          throw std::invalid_argument("no fill method " + std::to_string(method));
                      i.setFillMethod(static_cast<Image::FillMethod>(method));
                  })
        .property("fillOrigin", &Image::fillOrigin, &Image::setFillOrigin)
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .property("fillClockwise", &Image::fillClockwise, &Image::setFillClockwise)
        .property("fillCenter", &Image::fillCenter, &Image::setFillCenter)
        .property("hasBorder", &Image::hasBorder)
        .function("setNativeSize", &Image::setNativeSize);
    // These are the integers that an image's type property returns and accepts. They are cast from
    // the enumerators, so renumbering the enum carries over, but a new enumerator needs its own
    // line.
    ClassBinder<ImageTypeNames>(lua, "Type", "Engine.UI.Image")
        .constant("Simple", static_cast<int>(Image::Type::Simple))
        .constant("Sliced", static_cast<int>(Image::Type::Sliced))
        .constant("Tiled", static_cast<int>(Image::Type::Tiled))
        .constant("Filled", static_cast<int>(Image::Type::Filled));
    // The counterpart for the fillMethod property, kept in step with the enum in the same way.
    ClassBinder<FillMethodNames>(lua, "FillMethod", "Engine.UI.Image")
        .constant("Horizontal", static_cast<int>(Image::FillMethod::Horizontal))
        .constant("Vertical", static_cast<int>(Image::FillMethod::Vertical))
        .constant("Radial90", static_cast<int>(Image::FillMethod::Radial90))
        .constant("Radial180", static_cast<int>(Image::FillMethod::Radial180))
        .constant("Radial360", static_cast<int>(Image::FillMethod::Radial360));

    // Shares its texture as Image shares its sprite: the getter wraps the pointer in ScriptOwned
    // and the setter moves the script's pointer in.
    ClassBinder<RawImage>(lua, "RawImage", "Engine.UI")
        .base<Graphic>()
        .property(
            "texture", [](RawImage& r) { return ScriptOwned<Texture2D>{r.texture()}; },
            [](RawImage& r, std::shared_ptr<Texture2D> t) { r.setTexture(std::move(t)); })
        .property("uvRect", &RawImage::uvRect, &RawImage::setUvRect)
        .function("setNativeSize", &RawImage::setNativeSize);

    // Based on Component and not Graphic, so a shadow has no color or material of its own in
    // scripts; effectColor and effectDistance go through setters.
    ClassBinder<Shadow>(lua, "Shadow", "Engine.UI")
        .base<Component>()
        .property("effectColor", &Shadow::effectColor, &Shadow::setEffectColor)
        .property("effectDistance", &Shadow::effectDistance, &Shadow::setEffectDistance)
        .property("useGraphicAlpha", &Shadow::useGraphicAlpha, &Shadow::setUseGraphicAlpha);
    // Adds no members: all its script settings come from Shadow, so a property added there appears
    // here too.
    ClassBinder<Outline>(lua, "Outline", "Engine.UI").base<Shadow>();

    // Both fits are written straight to their fields, with no setter that could react to the
    // change.
    ClassBinder<ContentSizeFitter>(lua, "ContentSizeFitter", "Engine.UI")
        .base<Component>()
        .property("horizontalFit", &ContentSizeFitter::horizontalFit, &ContentSizeFitter::horizontalFit)
        .property("verticalFit", &ContentSizeFitter::verticalFit, &ContentSizeFitter::verticalFit);

    using H = HorizontalLayoutGroup;
    // Padding is exposed as four separate numbers, so a script can change one side alone. All
    // these settings are plain fields: assigning one runs no layout code, and the new value counts
    // only when a layout next reads it.
    ClassBinder<H>(lua, "HorizontalLayoutGroup", "Engine.UI")
        .base<Component>()
        .property("paddingLeft", &H::paddingLeft, &H::paddingLeft)
        .property("paddingRight", &H::paddingRight, &H::paddingRight)
        .property("paddingTop", &H::paddingTop, &H::paddingTop)
        .property("paddingBottom", &H::paddingBottom, &H::paddingBottom)
        .property("spacing", &H::spacing, &H::spacing)
        .property("childAlignment", &H::childAlignment, &H::childAlignment)
        .property("childControlWidth", &H::childControlWidth, &H::childControlWidth)
        .property("childControlHeight", &H::childControlHeight, &H::childControlHeight)
        .property("childForceExpandWidth", &H::childForceExpandWidth, &H::childForceExpandWidth)
        .property("childForceExpandHeight", &H::childForceExpandHeight, &H::childForceExpandHeight);
}

}  // namespace engine
