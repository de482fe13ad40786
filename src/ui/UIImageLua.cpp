// What scripts see of UIImage: the hit query (a screen point and, for canvases drawn by a
// camera, that camera) and setHollws with an array of rectangles; the rest is the image's.
#include "ui/UIImageLua.h"

#include "engine/lua/ClassBinder.h"
#include "engine/render/Camera.h"
#include "ui/UIImage.h"
#include "ui/UiWidgetTypes.h"

namespace quillmoor {

void registerUIImage(engine::LuaState& lua) {
    registerUiWidgetTypes();
    engine::ClassBinder<UIImage>(lua, "UIImage")
        .base<engine::Image>()
        .componentClass()
        .function("IsRaycastLocationValid",
                  [](const UIImage& i, engine::Vector2 screenPoint, engine::Camera* eventCamera) {
                      return i.isRaycastLocationValid(screenPoint, eventCamera);
                  },
                  {"screenPoint", "eventCamera"})
        .function("setHollws", &UIImage::setHollws, {"hollows"});
}

}  // namespace quillmoor
