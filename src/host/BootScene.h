#pragma once
// The boot scene, built in code: the hot-update screen and the inactive application object.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace quillmoor {

struct BootScene {
    engine::GameObject* hotUpdateScreen = nullptr;
    engine::GameObject* application = nullptr;  // named "App": the host addresses it by name
};

BootScene buildBootScene(engine::Scene& scene);

}  // namespace quillmoor
