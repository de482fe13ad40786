/*
 * Gives behaviour trees an agent whose fields and methods they reach by name, through the type
 * that walkerType() registers. A test queues statuses with answer(), ticks a tree, and then reads
 * with takeCalls() which actions ran and in what order. The remaining methods compute their
 * results from the public fields, which tests set directly.
 */
#pragma once
// A test agent: its Step(id) actions answer from a script of statuses per id (success when the
// script is used up) and write what they were called with into `calls`; the step `explodeAt`
// throws instead, as a script error would.
#include "engine/bt/Agent.h"
#include "engine/bt/AgentType.h"

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine::bt {

class Walker : public Agent {
    QM_COMPONENT(Walker)
public:
    // Defined below the class, because walkerType() takes the addresses of members and needs the
    // class complete.
    const AgentType& agentType() const override;

    int32_t energy = 0;
    float distance = 0;
    double stamina = 0;
    bool alert = false;
    std::string mood;
    std::vector<float> marks;
    int32_t weightA = 0, weightB = 0, weightC = 0;

    // No step throws while this is -1, as long as no tree uses -1 as a step id.
    int explodeAt = -1;
    std::map<int, std::deque<Status>> answers;
    std::string calls;

    // Adds to the end of the id's script, so answers still waiting are given first.
    void answer(int id, std::initializer_list<Status> statuses) { answers[id].insert(answers[id].end(), statuses); }
    std::string takeCalls() { return std::exchange(calls, std::string()); }

    Status Step(int32_t id) {
        // Noted before the throw, so the failing step shows in the calls. The throw in turn comes
        // before the script is touched, so it uses up no answer.
        calls += std::to_string(id) + " ";
        if (id == explodeAt) throw std::runtime_error("step " + std::to_string(id) + " failed");
        // Creates an empty script for an id not seen before, which then counts as used up.
        auto& script = answers[id];
        if (script.empty()) return Status::Success;
        Status s = script.front();
        script.pop_front();
        return s;
    }
    float Distance() { return distance; }
    float Scaled(float by, int32_t plus) { return distance * by + static_cast<float>(plus); }
    bool Ready() { return energy > 0; }
    void Note(std::string text) { calls += text + " "; }
};

// Registration runs once, on the first call; later calls return the same type. The names given
// here are what trees write: "id" is the attribute in <Step id="1"/>.
inline const AgentType& walkerType() {
    static const AgentType* type = [] {
        AgentType::add<Walker>("Walker")
            .property("energy", &Walker::energy)
            .property("distance", &Walker::distance)
            .property("stamina", &Walker::stamina)
            .property("alert", &Walker::alert)
            .property("mood", &Walker::mood)
            .property("marks", &Walker::marks)
            .property("weightA", &Walker::weightA)
            .property("weightB", &Walker::weightB)
            .property("weightC", &Walker::weightC)
            .method("Step", &Walker::Step, {"id"})
            .method("Distance", &Walker::Distance)
            .method("Scaled", &Walker::Scaled, {"by", "plus"})
            .method("Ready", &Walker::Ready)
            .method("Note", &Walker::Note, {"text"});
        return AgentType::find("Walker");
    }();
    return *type;
}

inline const AgentType& Walker::agentType() const { return walkerType(); }

}  // namespace engine::bt
