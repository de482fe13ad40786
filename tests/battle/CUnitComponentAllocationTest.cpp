// The unit's per-frame step allocates nothing: timers running out, kinds falling back, the
// material written.
#include "battle/CUnitComponent.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillmoor {
namespace {

// Its step, reached directly: the frame loop around it is not what is measured.
struct SteppedUnit : CUnitComponent {
    using CUnitComponent::update;
};

TEST(CUnitComponentAllocations, TheFrameStepAllocatesNothing) {
    engine::Engine engine;
    auto* hero = engine::GameObject::create(engine.scene(), "Hero");
    auto* renderer = hero->addComponent<engine::MeshRenderer>();
    renderer->setSharedMaterial(std::make_shared<engine::Material>("Demo/Unit"));
    auto* unit = hero->addComponent<SteppedUnit>();
    unit->mRenderer = renderer;
    // The own material and its properties exist from here on.
    unit->SetRimLight(1, 0.5f);
    unit->AddDebuffInfo({0, 0, 1, 1}, 0.5f, 3, 2);
    unit->AddDebuffInfo({1, 0, 0, 1}, 0.8f, 1, 1);
    engine.time().setFixedFrameDelta(0.125f);
    engine.runFrame(0.125f);

    allocationcounter::start();
    for (int i = 0; i < 40; ++i) unit->update();
    const size_t allocations = allocationcounter::stop();
    EXPECT_EQ(allocations, 0u);
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("_Rimpower"), 0);
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("_Debuffpower"), 0);
}

}  // namespace
}  // namespace quillmoor
