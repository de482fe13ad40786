#pragma once
// The component base of everything a behaviour tree drives. A derived class names its agent type
// (AgentType.h); the agent loads a tree of that type from the tree library by name and ticks it.
// The tree is shared with every other agent running it; the running state is the agent's own.
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Status.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::bt {

class AgentType;

class Agent : public Component {
public:
    // The registered type whose properties and methods this agent's trees use.
    virtual const AgentType& agentType() const = 0;

    // Drops the current tree, then loads `name` from TreeLibrary::shared() and makes it the
    // current tree, starting from its beginning. False (and no tree) when it cannot be loaded;
    // the library has logged why.
    bool loadTree(std::string_view name);
    void clearTree() { retireRun(); }
    bool hasTree() const { return run_ != nullptr; }
    // The file of the current tree; "" without one.
    const std::string& treeFile() const;

    // One tick of the current tree at the scene's scaled game time; invalid without a tree. An
    // exception from an agent method passes out and leaves the tree's running nodes as they
    // were, so the next tick goes on from there.
    Status tick();

private:
    // Drops the current run; one that a tick is still walking is kept until that tick returns.
    void retireRun();
    std::shared_ptr<TreeRun> run_;
    std::vector<std::shared_ptr<TreeRun>> retired_;
    int ticking_ = 0;
};

}  // namespace engine::bt
