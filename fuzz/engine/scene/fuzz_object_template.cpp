// Object templates come from downloaded content: parse any bytes, and build what parses into a
// fresh engine, which must then run a frame and tear down cleanly.
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectTemplate.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// Carries one field of each kind registered below: plain values, a list of vectors, single
// references to a game object and to its own type, and a list of references.
class Probe : public engine::Component {
    QM_COMPONENT(Probe)
public:
    float speed = 0;
    int count = 0;
    std::string label;
    engine::Color tint;
    std::vector<engine::Vector3> path;
    engine::ObjectRef<engine::GameObject> target;
    engine::ObjectRef<Probe> partner;
    std::vector<engine::ObjectRef<Probe>> crew;
};

// A component derived from the transform, so that a template can also name a transform type other
// than the base one.
class WideTransform : public engine::Transform {
    QM_COMPONENT(WideTransform)
public:
    engine::Vector2 size;
};

// The initialiser runs before the first input is handled, so both component names are registered
// by the time a template is parsed and built. It also limits console logging to errors.
bool registered = [] {
    engine::log::setConsoleLevel(engine::LogLevel::Error);
    auto& registry = engine::ComponentRegistry::instance();
    registry.add<Probe>("Probe")
        .field("speed", &Probe::speed)
        .field("count", &Probe::count)
        .field("label", &Probe::label)
        .field("tint", &Probe::tint)
        .field("path", &Probe::path)
        .ref("target", &Probe::target)
        .ref("partner", &Probe::partner)
        .refList("crew", &Probe::crew);
    registry.add<WideTransform>("WideTransform").field("size", &WideTransform::size);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = engine::ObjectTemplate::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok()) return 0;
    // Declared after the parsed template, so it is destroyed first on return, and each input that
    // parses gets its own scene and teardown.
    engine::Engine engine;
    engine::GameObject* root = parsed.value->instantiate(engine.scene());
    // Copying the built object sends the same fields and references through the scene's own
    // cloning as well.
    if (root) engine.scene().instantiate(*root);
    engine.runFrame(0.02f);
    return 0;
}
