#pragma once
// The node kinds of a tree. Every node resets its own state when it returns a status other than
// running; halt() resets a running node and everything below it, for parents that abandon a
// child (a reactive node starting over, a parallel that has decided, a timeout).
// Invalid is passed up unchanged by every node: it ends the tick.
#include "engine/bt/AgentType.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Status.h"
#include "engine/bt/Value.h"

#include <string>
#include <vector>

namespace engine::bt {

class Node {
public:
    virtual ~Node() = default;
    virtual Status tick(TickContext& ctx) const = 0;
    // Resets this node's state and its descendants'.
    void halt(TickContext& ctx) const;

    int slot = -1;  // index of this node's NodeState; -1 for leaves, which keep none
    int line = 0;  // in the tree file, for messages
    std::vector<Node*> children;  // owned by the tree

protected:
    NodeState& state(TickContext& ctx) const { return ctx.states[slot]; }
    // Ticks children[i]. Number comparisons, most of a tree's nodes, are ticked by a direct call
    // that the compiler inlines: a branch on this flag is predicted far better than calls that
    // all go through one virtual call site of the parent.
    inline Status tickChild(size_t i, TickContext& ctx) const;
    bool isNumberCondition_ = false;
};

// A value a node reads: a literal, a property, a list element ({list[2]}) or a method's result.
struct Operand {
    enum class Source { Literal, Property, Element, Call };
    Source source = Source::Literal;
    ValueKind kind = ValueKind::Void;  // of the value read
    Value literal;
    const PropertyInfo* property = nullptr;
    size_t element = 0;
    const MethodInfo* method = nullptr;
    std::vector<Operand> arguments;  // of a call, each of its parameter's kind
    std::string text;                // as written, for messages

    // False (and a warning naming the file and the node's line) when a list element is out of
    // range.
    bool read(TickContext& ctx, int line, Value& out) const;
    // The same for an operand of a numeric kind, as a plain number. Literals and properties,
    // what trees read the most, take the inline path.
    bool readNumber(TickContext& ctx, int line, double& out) const {
        if (source == Source::Literal) {
            out = literal.number;
            return true;
        }
        if (source == Source::Property) {
            out = property->readNumber(ctx.agent);
            return true;
        }
        return readOtherNumber(ctx, line, out);
    }

private:
    bool readOtherNumber(TickContext& ctx, int line, double& out) const;
};

// Calls `method` with `arguments` (read and converted to the parameters' kinds); false when an
// argument cannot be read. callNumber is the same for methods with a callNumber.
bool callMethod(TickContext& ctx, int line, const MethodInfo& method, const std::vector<Operand>& arguments, Value& out);
bool callNumber(TickContext& ctx, int line, const MethodInfo& method, const std::vector<Operand>& arguments, double& out);

// ---- control nodes ----

// Ticks its children in order for as long as each ends with `goOn` and ends with it after the
// last: a sequence goes on through successes, a fallback through failures. Another end is the
// node's. A reactive one starts again from its first child every tick, and a child before the one
// that was running may abandon it (which is halted).
class SequentialNode final : public Node {
public:
    SequentialNode(Status goOn, bool reactive) : goOn_(goOn), reactive_(reactive) {}
    Status tick(TickContext& ctx) const override;

private:
    Status tickInOrder(TickContext& ctx) const;
    Status tickReactive(TickContext& ctx) const;
    Status goOn_;
    bool reactive_;
};

// Ticks every unfinished child each tick: success once `successCount` children succeeded,
// failure once `failureCount` failed or success can no longer be reached.
class ParallelNode final : public Node {
public:
    ParallelNode(int successCount, int failureCount) : successCount_(successCount), failureCount_(failureCount) {}
    Status tick(TickContext& ctx) const override;

private:
    Status finish(TickContext& ctx, Status status) const;
    int successCount_, failureCount_;
};

// Picks one child by weight when it starts (weights of 0 or less are never picked) and runs it
// to its end; failure when no weight is positive.
class WeightedRandomNode final : public Node {
public:
    explicit WeightedRandomNode(std::vector<Operand> weights) : weights_(std::move(weights)) {}
    Status tick(TickContext& ctx) const override;

private:
    std::vector<Operand> weights_;
};

// ---- decorators (one child) ----

class InverterNode final : public Node {
public:
    Status tick(TickContext& ctx) const override;
};

class ForceNode final : public Node {
public:
    explicit ForceNode(Status result) : result_(result) {}
    Status tick(TickContext& ctx) const override;

private:
    Status result_;
};

// Repeat (the child's successes) and RetryUntilSuccessful (its failures): the child runs again
// until it has ended the other way or `cycles` times this way; within one tick while it ends at
// once. A negative count repeats for ever, one run a tick, so that a tick always ends.
class RepeatNode final : public Node {
public:
    RepeatNode(int cycles, Status repeatOn) : cycles_(cycles), repeatOn_(repeatOn) {}
    Status tick(TickContext& ctx) const override;

private:
    int cycles_;
    Status repeatOn_;
};

// Halts the child and fails when it is still running `seconds` of game time after it started.
class TimeoutNode final : public Node {
public:
    explicit TimeoutNode(double seconds) : seconds_(seconds) {}
    Status tick(TickContext& ctx) const override;

private:
    double seconds_;
};

// Running for `seconds` of game time, then ticks the child.
class DelayNode final : public Node {
public:
    explicit DelayNode(double seconds) : seconds_(seconds) {}
    Status tick(TickContext& ctx) const override;

private:
    double seconds_;
};

// Another tree of the file, built in place (the only child).
class SubTreeNode final : public Node {
public:
    Status tick(TickContext& ctx) const override { return tickChild(0, ctx); }
};

// ---- leaves ----

// Calls an agent method: a Status result is the node's status; no result is success, a bool
// success or failure, any other result success.
class ActionNode final : public Node {
public:
    ActionNode(const MethodInfo& method, std::vector<Operand> arguments) : method_(method), arguments_(std::move(arguments)) {}
    Status tick(TickContext& ctx) const override;

private:
    const MethodInfo& method_;
    std::vector<Operand> arguments_;
};

enum class Comparison { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// Compares two operands: numbers (and bools) as numbers, or texts as texts.
class ConditionNode : public Node {
public:
    ConditionNode(Operand left, Comparison comparison, Operand right);

protected:
    Status result(int order) const { return (holdsFor_ >> (order + 1)) & 1 ? Status::Success : Status::Failure; }
    Operand left_;
    Operand right_;

private:
    // Bit (1 + order) is set when the comparison holds for that order of the two sides: -1
    // less, 0 equal, 1 greater, 2 unordered (NaN).
    unsigned holdsFor_ = 0;
};

// Kept apart from the text comparison, so the numbers' path, which trees take the most, stays
// lean: each side is read straight from its property or literal, kept beside the node's other
// fields, and only other operands go through Operand.
class NumberConditionNode final : public ConditionNode {
public:
    NumberConditionNode(Operand left, Comparison comparison, Operand right);
    Status tick(TickContext& ctx) const override {
        if (leftSide_.other || rightSide_.other) return tickReadingOthers(ctx);
        return resultOf(leftSide_.readPlain(ctx), rightSide_.readPlain(ctx));
    }

private:
    Status resultOf(double a, double b) const { return result(a < b ? -1 : a == b ? 0 : a > b ? 1 : 2); }
    // A side that is an element or a call, which can fail.
    Status tickReadingOthers(TickContext& ctx) const;

    struct Side {
        explicit Side(const Operand& o);
        double readPlain(const TickContext& ctx) const { return property ? property->readNumber(ctx.agent) : literal; }
        bool read(TickContext& ctx, int line, double& out) const {
            if (!other) {
                out = readPlain(ctx);
                return true;
            }
            return other->readNumber(ctx, line, out);
        }
        const PropertyInfo* property = nullptr;  // a property
        const Operand* other = nullptr;          // an element or a call
        double literal = 0;                      // neither
    };
    Side leftSide_, rightSide_;
};

class TextConditionNode final : public ConditionNode {
public:
    using ConditionNode::ConditionNode;
    Status tick(TickContext& ctx) const override;
};

// Writes a value into a property or a list element; success (failure when the element is out
// of range).
class AssignNode final : public Node {
public:
    AssignNode(Operand target, Operand value);
    Status tick(TickContext& ctx) const override;

private:
    // The path trees take the most, kept before the operands: a numeric property set from a
    // property (valueProperty_) or a literal.
    bool plainNumber_;
    const PropertyInfo* valueProperty_;
    Operand target_;
    Operand value_;
};

Status Node::tickChild(size_t i, TickContext& ctx) const {
    const Node* child = children[i];
    if (child->isNumberCondition_) return static_cast<const NumberConditionNode*>(child)->NumberConditionNode::tick(ctx);
    return child->tick(ctx);
}

}  // namespace engine::bt
