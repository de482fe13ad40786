/*
 * Creates the hot-update screen and the application object and points their components at each
 * other, so that either side can reach the other.
 */
#include "host/BootScene.h"

#include "app/CMain.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "hotupdate/CHotUpdate.h"
#include "hotupdate/HotUpdateScreenLayout.h"

namespace quillmoor {

BootScene buildBootScene(engine::Scene& scene, bool withHotUpdate) {
    BootScene boot;
    boot.hotUpdateScreen = engine::GameObject::create<engine::RectTransform>(scene, "HotUpdateScreen");

    boot.application = engine::GameObject::create(scene, "App");
    // Inactive until the content is ready: its activation is what starts the scripts.
    boot.application->setActive(false);
    auto* main = boot.application->addComponent<CMain>();
    // Set with or without the hot update, since the screen object exists in both cases.
    main->hotUpdateObj = boot.hotUpdateScreen;

    if (withHotUpdate) {
        boot.hotUpdate = boot.hotUpdateScreen->addComponent<CHotUpdate>();
        boot.hotUpdate->CMainObj = boot.application;
        // Comes after addComponent() because the layout is built for an existing component.
        buildHotUpdateScreen(*boot.hotUpdateScreen, *boot.hotUpdate);
    }
    return boot;
}

}  // namespace quillmoor
