#pragma once
// A loaded tree: the nodes of one tree file for one agent type, shared by every agent that runs
// it and never changed after loading. What changes while a tree runs (which child a sequence is
// at, a repeat's count, when a delay began) lives in the running agent's own TreeRun, so one
// tree serves any number of agents.
#include "engine/bt/Status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::bt {

class Agent;
class AgentType;
class BehaviorTree;
class Node;

// The state of one node in one agent's run. Nodes use the fields as they need.
struct NodeState {
    int32_t index = 0;     // the child a control node is at (or 1 + the running child)
    int32_t count = 0;     // successes, failures or cycles so far
    int32_t failures = 0;  // a parallel's failed children
    bool started = false;  // a timed node has taken its start time
    bool waited = false;   // a delay has passed
    bool finished = false; // set by a parallel parent on a child that has completed
    double since = 0;      // game time at the start of a timed node
};

// One agent's running state of a tree.
struct TreeRun {
    std::shared_ptr<const BehaviorTree> tree;
    std::vector<NodeState> states;
};

// What a tick passes down the nodes.
struct TickContext {
    Agent& agent;
    NodeState* states;  // the run's, one a slot
    double now;  // scaled game time, seconds
    const std::string& fileName;
};

class BehaviorTree {
public:
    BehaviorTree(std::string fileName, const AgentType& agentType);
    ~BehaviorTree();
    BehaviorTree(const BehaviorTree&) = delete;
    BehaviorTree& operator=(const BehaviorTree&) = delete;

    const std::string& fileName() const { return fileName_; }
    const AgentType& agentType() const { return agentType_; }
    size_t nodeCount() const { return nodes_.size(); }

    // One tick from the root. Statuses other than running leave every node reset, so the next
    // tick starts over. An exception from an agent method passes out and leaves the nodes that
    // were running as they were.
    Status tick(Agent& agent, std::vector<NodeState>& states, double now) const;

    // Building (the reader): nodes are owned by the tree.
    template <class N, class... A>
    N* make(A&&... args) {
        auto node = std::make_unique<N>(std::forward<A>(args)...);
        N* raw = node.get();
        adopt(std::move(node));
        return raw;
    }
    // Called once the whole tree is built: gives the nodes their state slots.
    void setRoot(Node* root);

private:
    void adopt(std::unique_ptr<Node> node);
    void giveStates(Node& node, bool underParallel);
    std::string fileName_;
    const AgentType& agentType_;
    std::vector<std::unique_ptr<Node>> nodes_;
    Node* root_ = nullptr;
    size_t stateCount_ = 0;
};

}  // namespace engine::bt
