#include "engine/bt/Agent.h"

#include "engine/bt/TreeLibrary.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace engine::bt {

bool Agent::loadTree(std::string_view name) {
    run_.reset();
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

Status Agent::tick() {
    // A copy: a method called by the tree may load another tree into this agent.
    std::shared_ptr<TreeRun> run = run_;
    if (!run) return Status::Invalid;
    return run->tree->tick(*this, run->states, gameObject()->scene().time().time());
}

}  // namespace engine::bt
