#include "engine/render/Light.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<Light*>& lightList() {
    static std::vector<Light*> list;
    return list;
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
