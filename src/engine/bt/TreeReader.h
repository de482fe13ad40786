#pragma once
// Reads a tree file (XML) into a tree for one agent type. The format is described in
// docs/behaviour-trees.md: <root main_tree_to_execute="…"> holding <BehaviorTree ID="…">
// elements; the standard control nodes and decorators; and the agent's own nodes (method
// actions, Compare, Assign, WeightedRandom), checked against the agent type as they are read.
#include "engine/bt/BehaviorTree.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine::bt {

class AgentType;

struct TreeReadResult {
    std::shared_ptr<const BehaviorTree> tree;  // null when the file was refused
    int line = 0;                              // of the fault (1-based; 0 for the file as a whole)
    std::string error;                         // one line, naming what was wrong
};

// Limits that keep a hostile file from exhausting the stack or memory.
inline constexpr int kMaxTreeDepth = 64;
inline constexpr size_t kMaxTreeNodes = 10000;
inline constexpr size_t kMaxWeightedChildren = 64;

TreeReadResult readTree(std::string_view xml, std::string fileName, const AgentType& type);

}  // namespace engine::bt
