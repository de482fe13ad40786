#include "engine/bt/BehaviorTree.h"

#include "engine/bt/TreeNodes.h"

namespace engine::bt {

BehaviorTree::BehaviorTree(std::string fileName, const AgentType& agentType)
    : fileName_(std::move(fileName)), agentType_(agentType) {}

BehaviorTree::~BehaviorTree() = default;

void BehaviorTree::adopt(std::unique_ptr<Node> node) { nodes_.push_back(std::move(node)); }

void BehaviorTree::setRoot(Node* root) {
    root_ = root;
    stateCount_ = 0;
    giveStates(*root, false);
}

// Leaves keep nothing between ticks (a parallel parent marks its finished children): only the
// other nodes get a state, so that an agent's states are few and lie close together.
void BehaviorTree::giveStates(Node& node, bool underParallel) {
    if (!node.children.empty() || underParallel) node.slot = static_cast<int>(stateCount_++);
    const bool parallel = dynamic_cast<const ParallelNode*>(&node) != nullptr;
    for (Node* child : node.children) giveStates(*child, parallel);
}

Status BehaviorTree::tick(Agent& agent, std::vector<NodeState>& states, double now) const {
    if (!root_) return Status::Invalid;
    if (states.size() != stateCount_) states.assign(stateCount_, NodeState{});
    TickContext ctx{agent, states.data(), now, fileName_};
    return root_->tick(ctx);
}

}  // namespace engine::bt
