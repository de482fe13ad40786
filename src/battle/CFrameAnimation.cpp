/*
 * Steps through loaded sprites on a timer: setActionNames() loads them, start() fixes the frame
 * interval, update() advances the index and show() puts the sprite on the image. show() does not
 * check the index, so its callers keep it within ActionArray and skip the call when that is empty.
 */
#include "battle/CFrameAnimation.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <algorithm>
#include <utility>

namespace quillmoor {

void CFrameAnimation::setActionNames(std::vector<std::string> names) {
    ActionArray.clear();
    for (const auto& name : names) ActionArray.push_back(name.empty() ? nullptr : engine::Image::spriteLoader()(name));
    actionNames_ = std::move(names);
}

void CFrameAnimation::show() {
    if (auto* image = effectImg.get()) image->setSprite(ActionArray[static_cast<size_t>(NowFrameIndex)]);
}

void CFrameAnimation::start() {
    AnimTimeInterval = 1 / AnimSpeed;
    if (ActionArray.empty()) return;
    NowFrameIndex = std::clamp(NowFrameIndex, 0, static_cast<int32_t>(ActionArray.size()) - 1);
    show();
}

void CFrameAnimation::update() {
    if (stopBtn) {
        if (gameObject()->activeInHierarchy()) {
            stopBtn = false;
            NowFrameIndex = 0;
        }
        if (stopBtn) return;
    }
    if (ActionArray.empty()) return;
    AnimTimer += gameObject()->scene().time().deltaTime();
    if (AnimTimer < AnimTimeInterval) return;
    // The excess is carried over, so the timing does not lag behind; one call advances by one
    // frame at most. At an AnimSpeed of 6 the interval is about 0.167, so a timer of 0.18 keeps
    // about 0.013.
    AnimTimer -= AnimTimeInterval;
    const auto length = static_cast<int32_t>(ActionArray.size());
    NowFrameIndex = (NowFrameIndex + 1) % length;
    show();
    if (!isLoop && NowFrameIndex >= length - 1) {
        gameObject()->setActive(false);
        stopBtn = true;
    }
}

}  // namespace quillmoor
