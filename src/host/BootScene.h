#pragma once
// The boot scene, built in code: the hot-update screen with CHotUpdate and the inactive
// application object with CMain, which the hot update activates when the content is ready.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace quillmoor {

class CHotUpdate;

struct BootScene {
    engine::GameObject* hotUpdateScreen = nullptr;
    engine::GameObject* application = nullptr;  // named "App": the host addresses it by name
    CHotUpdate* hotUpdate = nullptr;            // null when built without the hot update
};

// withHotUpdate false leaves the screen without its component: the caller starts the game itself.
BootScene buildBootScene(engine::Scene& scene, bool withHotUpdate = true);

}  // namespace quillmoor
