#include "engine/bt/Agent.h"

#include "engine/bt/TreeLibrary.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace engine::bt {

bool Agent::loadTree(std::string_view name) {
    retireRun();
    auto tree = TreeLibrary::shared().load(name, agentType());
    if (!tree) return false;
    run_ = std::make_shared<TreeRun>();
    run_->tree = std::move(tree);
    return true;
}

const std::string& Agent::treeFile() const {
    static const std::string none;
    return run_ ? run_->tree->fileName() : none;
}

void Agent::retireRun() {
    if (ticking_ > 0 && run_) retired_.push_back(std::move(run_));
    run_.reset();
}

Status Agent::tick() {
    TreeRun* run = run_.get();
    if (!run) return Status::Invalid;
    // A method the tree calls may load another tree into this agent (or clear it): the run
    // being walked stays alive until the walk ends, however it ends.
    struct Walk {
        Agent& agent;
        explicit Walk(Agent& a) : agent(a) { ++agent.ticking_; }
        ~Walk() {
            if (--agent.ticking_ == 0) agent.retired_.clear();
        }
    } walk(*this);
    return run->tree->tick(*this, run->states, gameObject()->scene().time().time());
}

}  // namespace engine::bt
