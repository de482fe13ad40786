// A rich-text label fed players' markup must rebuild without a fault: the parsed text no longer
// than the source (or the error text), every effect record inside the parsed text, whole quads
// of finite vertices, and no more quads than its records can draw (an outline's copies bounded).
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/Utf8.h"
#include "ui/UIRichText.h"
#include "ui/UIRichTextParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using quillmoor::UIRichText;

namespace {

struct Screen {
    engine::Engine engine;
    engine::UiSystem ui{engine};
    UIRichText* label = nullptr;
    Screen() {
        auto* canvas = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* go = engine::GameObject::create<engine::RectTransform>(engine.scene(), "Label");
        go->transform()->setParent(canvas->transform(), false);
        engine::rectTransformOf(go)->setSizeDelta({300, 120});
        label = go->addComponent<UIRichText>();
        label->setFontPath("DejaVuSans.ttf");
        label->setFontSize(16);
        if (!label->font()) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Screen screen;
    std::string source(reinterpret_cast<const char*>(data), size);
    UIRichText& label = *screen.label;
    label.setText(source);
    label.setVerticesDirty();
    label.rebuildIfNeeded();

    const auto& vertices = label.mesh().vertices();
    if (vertices.size() % 4 != 0) std::abort();
    for (const auto& v : vertices)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) std::abort();
    if (label.effects().empty()) return 0;  // no tag consumed: the base label drew the source

    const std::string& parsed = label.parsedText();
    if (parsed.size() > source.size() && parsed != quillmoor::UIRichTextParser::kErrorText) std::abort();
    auto chars = static_cast<int32_t>(engine::utf8::countChars(parsed));
    size_t bound = 0;
    for (const auto& e : label.effects()) {
        if (e.ia < 0 || e.ia > e.ib || e.ib > chars) std::abort();
        size_t perChar = e.tag == UIRichText::Tags::Outline ? 4 * (1 + UIRichText::kMaxOutlinePrecision) : 1;
        bound += static_cast<size_t>(e.ib - e.ia) * perChar;
    }
    if (vertices.size() / 4 > bound) std::abort();
    return 0;
}
