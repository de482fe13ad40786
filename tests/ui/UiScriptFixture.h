#pragma once
// A booted shell with a UI: the shell fixture's engine gets a UI system at 800 x 600 and a root
// canvas, so that scripts and the pointer can reach controls made by the test.
#include "app/ShellFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <memory>
#include <string>

namespace quillmoor::testing {

class UiScriptFixture : public ShellFixture {
protected:
    UiScriptFixture() {
        ui_ = std::make_unique<engine::UiSystem>(*engine_);
        canvas_ = engine::GameObject::create<engine::RectTransform>(engine_->scene(), "Canvas");
        canvas_->addComponent<engine::Canvas>();
    }
    ~UiScriptFixture() override {
        engine_->scene().destroyImmediate(canvas_);
        ui_.reset();
    }

    // A hit-testable box centred at `position` (screen centre (400, 300) is (0, 0)).
    engine::GameObject* box(const std::string& name, engine::Vector2 position = {0, 0},
                            engine::Vector2 size = {100, 40}) {
        auto* go = engine::GameObject::create<engine::RectTransform>(engine_->scene(), name);
        go->transform()->setParent(canvas_->transform(), false);
        engine::rectTransformOf(go)->setSizeDelta(size);
        engine::rectTransformOf(go)->setAnchoredPosition(position);
        go->addComponent<engine::Image>();
        return go;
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
    // A script expression's value as text, e.g. eval("return tostring(log)").
    std::string eval(const std::string& code) {
        lua().doString("__evalResult = (function() " + code + " end)()");
        return lua().globals().get<std::string>("__evalResult");
    }

    std::unique_ptr<engine::UiSystem> ui_;
    engine::GameObject* canvas_ = nullptr;
};

}  // namespace quillmoor::testing
