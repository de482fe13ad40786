#include "host/BootScene.h"

#include "app/CMain.h"
#include "engine/scene/GameObject.h"

namespace quillmoor {

BootScene buildBootScene(engine::Scene& scene) {
    BootScene boot;
    boot.hotUpdateScreen = engine::GameObject::create(scene, "HotUpdateScreen");

    boot.application = engine::GameObject::create(scene, "App");
    // Inactive until the content is ready: its activation is what starts the scripts.
    boot.application->setActive(false);
    auto* main = boot.application->addComponent<CMain>();
    main->hotUpdateObj = boot.hotUpdateScreen;
    return boot;
}

}  // namespace quillmoor
