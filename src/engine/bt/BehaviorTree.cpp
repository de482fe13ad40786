#include "engine/bt/BehaviorTree.h"

#include "engine/bt/TreeNodes.h"

namespace engine::bt {

BehaviorTree::BehaviorTree(std::string fileName, const AgentType& agentType)
    : fileName_(std::move(fileName)), agentType_(agentType) {}

BehaviorTree::~BehaviorTree() = default;

void BehaviorTree::adopt(std::unique_ptr<Node> node) {
    node->slot = static_cast<int>(nodes_.size());
    nodes_.push_back(std::move(node));
}

Status BehaviorTree::tick(Agent& agent, std::vector<NodeState>& states, double now) const {
    if (!root_) return Status::Invalid;
    if (states.size() != nodes_.size()) states.assign(nodes_.size(), NodeState{});
    TickContext ctx{agent, states, now, fileName_};
    return root_->tick(ctx);
}

}  // namespace engine::bt
