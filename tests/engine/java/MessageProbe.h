#pragma once
// A component that records the string messages delivered to its object, in order.
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace engine::testing {

class MessageProbe final : public Component {
    QM_COMPONENT(MessageProbe)
public:
    bool receiveMessage(std::string_view method, std::string_view argument) override {
        received.push_back(std::string(method) + ":" + std::string(argument));
        return true;
    }
    std::vector<std::string> received;

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace engine::testing
