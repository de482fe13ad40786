#pragma once
// Plays a sprite sequence on an image at `AnimSpeed` frames per second, looping or once. A
// one-shot sequence deactivates its object as soon as its last frame shows; activated again, it
// starts over from frame 0.
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillmoor {

class CFrameAnimation : public engine::Component {
    QM_COMPONENT(CFrameAnimation)
public:
    std::vector<std::shared_ptr<engine::Sprite>> ActionArray;
    engine::ObjectRef<engine::Image> effectImg;
    bool isLoop = true;
    bool stopBtn = false;
    int32_t NowFrameIndex = 0;
    float AnimTimer = 0;
    float AnimSpeed = 6;
    float AnimTimeInterval = 0;

    // The sequence by sprite names, as templates hold it (loaded through the image's sprite
    // loader; a name that does not load leaves an empty frame).
    const std::vector<std::string>& actionNames() const { return actionNames_; }
    void setActionNames(std::vector<std::string> names);

protected:
    void start() override;
    void update() override;
    unsigned frameHooks() const override { return HookUpdate; }

private:
    void show();
    std::vector<std::string> actionNames_;
};

}  // namespace quillmoor
