#pragma once
// Objects the animation tests animate: a component with a float field in the registry, and one
// that records the messages clip events send.
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace engine::animtest {

class Fader : public Component {
    QM_COMPONENT(Fader)
public:
    float alpha = 1;
    static void registerType() { ComponentRegistry::instance().add<Fader>("Fader").field("alpha", &Fader::alpha); }

protected:
    unsigned frameHooks() const override { return 0; }
};

class Listener : public Component {
    QM_COMPONENT(Listener)
public:
    std::vector<std::string> heard;
    bool receiveMessage(std::string_view method, std::string_view argument) override {
        heard.push_back(std::string(method) + ":" + std::string(argument));
        return true;
    }

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace engine::animtest
