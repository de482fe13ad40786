#pragma once
// A screen for UI tests: an engine, its UI system at 800 x 600 and a root canvas, with helpers
// to add rect-transform objects and to feed the pointer.
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <string>

namespace uitest {

struct Screen {
    engine::Engine engine;
    engine::UiSystem ui{engine};
    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;

    explicit Screen(engine::Vector2 size = {800, 600}) {
        ui.setScreenSize(size);
        canvasObject = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Canvas");
        canvas = canvasObject->addComponent<engine::Canvas>();
        frame();
    }

    // A child with a rect transform: anchored at the parent's centre, at `position`, of `size`.
    engine::GameObject* add(const std::string& name, engine::Vector2 position, engine::Vector2 size,
                            engine::GameObject* parent = nullptr) {
        auto* go = engine::GameObject::create<engine::RectTransform>(engine.scene(), name);
        go->transform()->setParent((parent ? parent : canvasObject)->transform(), false);
        auto* rt = rect(go);
        rt->setSizeDelta(size);
        rt->setAnchoredPosition(position);
        return go;
    }
    static engine::RectTransform* rect(engine::GameObject* go) { return engine::rectTransformOf(go); }

    void frame(float dt = 1.0f / 45) { engine.runFrame(dt); }
    // Screen points: the canvas centre is (400, 300) on the default screen.
    void click(engine::Vector2 p) {
        ui.input().pointerPressed(p);
        ui.input().pointerReleased(p);
        frame();
    }
    void drag(engine::Vector2 from, engine::Vector2 to, int steps = 4) {
        ui.input().pointerPressed(from);
        frame();
        for (int i = 1; i <= steps; ++i) {
            ui.input().pointerMoved(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            frame();
        }
        ui.input().pointerReleased(to);
        frame();
    }
};

}  // namespace uitest
