#include "engine/render/Light.h"

#include <algorithm>

namespace engine {

namespace {

// Never destroyed: what an engine in static storage owns still leaves this list at exit,
// whatever the order of static destruction.
std::vector<Light*>& lightList() {
    static auto* list = new std::vector<Light*>;
    return *list;
}

}  // namespace

Light::Light() : Component() {}

Light::~Light() { onDisable(); }

const std::vector<Light*>& Light::enabledLights() { return lightList(); }

void Light::onEnable() {
    if (listed_) return;
    lightList().push_back(this);
    listed_ = true;
}

void Light::onDisable() {
    if (!listed_) return;
    auto& list = lightList();
    list.erase(std::find(list.begin(), list.end(), this));
    listed_ = false;
}

}  // namespace engine
