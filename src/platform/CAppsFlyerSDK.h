#pragma once
// Attribution events for the host's attribution service, passed unchanged. A component type for
// the scripts, though every operation is static and InitSDK does nothing.
#include "engine/scene/Component.h"

#include <string>

namespace quillmoor {

class CAppsFlyerSDK final : public engine::Component {
    QM_COMPONENT(CAppsFlyerSDK)
public:
    static void InitSDK() {}
    static void afCustomEvent(const std::string& param);
    static void afCustomEvent2(const std::string& param);

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace quillmoor
