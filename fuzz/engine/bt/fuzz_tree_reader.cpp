// Tree files come with the content: any bytes must either be refused with a line and a reason or
// give a tree that ticks without a fault, whatever its actions answer and however time passes.
#include "engine/bt/Agent.h"
#include "engine/bt/AgentType.h"
#include "engine/bt/TreeReader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace engine::bt;

class FuzzAgent : public Agent {
    QM_COMPONENT(FuzzAgent)
public:
    const AgentType& agentType() const override;

    int32_t count = 0;
    float range = 1;
    bool flag = false;
    std::string label;
    std::vector<float> stamps{0, 1};
    uint32_t turn = 0;

    // Answers cycle through every status, so every branch of every node is taken.
    Status Act(int32_t id) { return static_cast<Status>((static_cast<uint32_t>(id) + ++turn) % 4); }
    float Measure(float by, int32_t plus) { return range * by + static_cast<float>(plus); }
    bool Check() { return (++turn & 1) != 0; }
    void Mark(std::string text) { label = text.substr(0, 16); }
};

const AgentType& fuzzType() {
    static const AgentType* type = [] {
        AgentType::add<FuzzAgent>("FuzzAgent")
            .property("count", &FuzzAgent::count)
            .property("range", &FuzzAgent::range)
            .property("flag", &FuzzAgent::flag)
            .property("label", &FuzzAgent::label)
            .property("stamps", &FuzzAgent::stamps)
            .method("Act", &FuzzAgent::Act, {"id"})
            .method("Measure", &FuzzAgent::Measure, {"by", "plus"})
            .method("Check", &FuzzAgent::Check)
            .method("Mark", &FuzzAgent::Mark, {"text"});
        return AgentType::find("FuzzAgent");
    }();
    return *type;
}

const AgentType& FuzzAgent::agentType() const { return fuzzType(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Engine engine;
    static FuzzAgent* agent = engine::GameObject::create(engine.scene(), "Fuzzed")->addComponent<FuzzAgent>();
    TreeReadResult result = readTree(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml", fuzzType());
    if (!result.tree) {
        if (result.error.empty() || result.line < 1) std::abort();
        return 0;
    }
    std::vector<NodeState> states;
    double now = 0;
    for (int step = 0; step < 16; ++step) {
        result.tree->tick(*agent, states, now);
        now += 0.125 * step;
    }
    return 0;
}
