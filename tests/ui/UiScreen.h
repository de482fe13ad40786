#pragma once
// A UI screen over an engine: a UI system at 800 x 600 and a root canvas, hit-testable boxes, and
// the pointer. Frames run through the engine the owner gives.
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <memory>
#include <string>

namespace quillmoor::testing {

class UiScreen {
public:
    explicit UiScreen(engine::Engine& engine) : engine_(engine), ui_(std::make_unique<engine::UiSystem>(engine)) {
        canvas_ = engine::GameObject::create<engine::RectTransform>(engine_.scene(), "Canvas");
        canvas_->addComponent<engine::Canvas>();
    }
    ~UiScreen() {
        engine_.scene().destroyImmediate(canvas_);
        ui_.reset();
    }

    // A hit-testable box centred at `position` (screen centre (400, 300) is (0, 0)).
    engine::GameObject* box(const std::string& name, engine::Vector2 position = {0, 0},
                            engine::Vector2 size = {100, 40}) {
        auto* go = engine::GameObject::create<engine::RectTransform>(engine_.scene(), name);
        go->transform()->setParent(canvas_->transform(), false);
        engine::rectTransformOf(go)->setSizeDelta(size);
        engine::rectTransformOf(go)->setAnchoredPosition(position);
        go->addComponent<engine::Image>();
        return go;
    }
    void frames(int count = 1) {
        for (int i = 0; i < count; ++i) engine_.runFrame(1.0f / 45.0f);
    }
    void press(engine::Vector2 p) {
        ui_->input().pointerPressed(p);
        frames();
    }
    void release(engine::Vector2 p) {
        ui_->input().pointerReleased(p);
        frames();
    }
    void click(engine::Vector2 p) {
        ui_->input().pointerPressed(p);
        ui_->input().pointerReleased(p);
        frames();
    }
    engine::UiSystem& ui() { return *ui_; }

private:
    engine::Engine& engine_;
    std::unique_ptr<engine::UiSystem> ui_;
    engine::GameObject* canvas_ = nullptr;
};

}  // namespace quillmoor::testing
