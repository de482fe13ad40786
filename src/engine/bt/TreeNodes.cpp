/*
 * Runs one tick down a tree: inner nodes tick their children, leaves read operands from the agent
 * and call its methods or write its properties, and the Status climbs back up. Nodes are const and
 * shared, so progress goes only into the NodeState found by a node's slot in the agent's run. A
 * node that returns Running keeps that state to resume from; otherwise it clears it, and a parent
 * that drops a child midway calls halt. An operand that cannot be read makes its node fail.
 */
#include "engine/bt/TreeNodes.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/bt/TreeReader.h"

#include <array>

namespace engine::bt {
namespace {

// More parameters than an agent method may declare (AgentTypeBuilder checks it).
constexpr size_t kMaxArguments = 8;

void reset(NodeState& state) { state = NodeState{}; }

// Kept out of line: the formatting would weigh on the hot paths that may call it.
[[gnu::cold, gnu::noinline]] void warnOutOfRange(const TickContext& ctx, int line, const std::string& what, size_t size) {
    log::warn("behaviour tree {}:{}: {} is out of range ({} elements)", ctx.fileName, line, what, size);
}

}  // namespace

void Node::halt(TickContext& ctx) const {
    // Leaves have slot -1 and nothing to reset, except directly under a parallel, where they own a
    // slot for the finished flag.
    if (slot >= 0) reset(state(ctx));
    for (const Node* child : children) child->halt(ctx);
}

bool Operand::read(TickContext& ctx, int line, Value& out) const {
    switch (source) {
        case Source::Literal:
            out = literal;
            return true;
        case Source::Property:
            out = property->get(ctx.agent);
            return true;
        case Source::Element: {
            // The index is fixed in the tree but the list belongs to the agent, so the size is
            // asked again at every read.
            size_t size = property->size(ctx.agent);
            if (element >= size) {
                warnOutOfRange(ctx, line, text, size);
                return false;
            }
            out = property->getElement(ctx.agent, element);
            return true;
        }
        case Source::Call:
            return callMethod(ctx, line, *method, arguments, out);
    }
    return false;
}

// Reached only from readNumber, once literals and properties are ruled out, so past the element
// branch the operand is a call and method is set. A method without callNumber goes through a full
// Value, of which only the number is kept.
bool Operand::readOtherNumber(TickContext& ctx, int line, double& out) const {
    if (source == Source::Element) {
        size_t size = property->size(ctx.agent);
        if (element >= size) {
            warnOutOfRange(ctx, line, text, size);
            return false;
        }
        out = property->getElementNumber(ctx.agent, *property, element);
        return true;
    }
    if (method->callNumber) return callNumber(ctx, line, *method, arguments, out);
    Value v;
    if (!callMethod(ctx, line, *method, arguments, v)) return false;
    out = v.number;
    return true;
}

bool callNumber(TickContext& ctx, int line, const MethodInfo& method, const std::vector<Operand>& arguments, double& out) {
    // Left uninitialised: only the first arguments.size() entries are filled, and the method gets
    // a bare pointer without a count. An argument that is itself a call recurses with an array of
    // its own.
    std::array<double, kMaxArguments> values;
    for (size_t i = 0; i < arguments.size(); ++i)
        if (!arguments[i].readNumber(ctx, line, values[i])) return false;
    out = method.callNumber(ctx.agent, method, values.data());
    return true;
}

bool callMethod(TickContext& ctx, int line, const MethodInfo& method, const std::vector<Operand>& arguments, Value& out) {
    // Taken first so that a call without arguments does not construct the array of Values below.
    if (arguments.empty()) {
        out = method.call(ctx.agent, method, nullptr);
        return true;
    }
    std::array<Value, kMaxArguments> values;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Operand& a = arguments[i];
        const ValueKind kind = method.parameterKinds[i];
        if (isNumeric(kind)) {
            // Numbers need no text: read them without copying a Value.
            values[i].kind = kind;
            if (!a.readNumber(ctx, line, values[i].number)) return false;
            if (kind != a.kind) values[i] = convertValue(values[i], kind);
        } else if (!a.read(ctx, line, values[i])) {
            return false;
        }
    }
    out = method.call(ctx.agent, method, values.data());
    return true;
}

Status SequentialNode::tick(TickContext& ctx) const { return reactive_ ? tickReactive(ctx) : tickInOrder(ctx); }

Status SequentialNode::tickInOrder(TickContext& ctx) const {
    NodeState& st = state(ctx);
    const size_t count = children.size();
    // Resumes at the stored child instead of the first. In a sequence of three where child 0
    // succeeds and child 1 is running, index stays 1, and the next tick begins with child 1
    // without running child 0 again.
    for (size_t i = static_cast<size_t>(st.index); i < count; ++i) {
        const Status s = tickChild(i, ctx);
        if (s == goOn_) {
            st.index = static_cast<int32_t>(i + 1);  // progress survives an error in a later child
            continue;
        }
        if (s == Status::Running) {
            st.index = static_cast<int32_t>(i);
            return s;
        }
        // The opposite outcome and Invalid both end here; clearing index makes the next tick begin
        // at the first child.
        reset(st);
        return s;
    }
    reset(st);
    return goOn_;
}

// index is 1 + the child that was running, which a child before it may abandon.
Status SequentialNode::tickReactive(TickContext& ctx) const {
    NodeState& st = state(ctx);
    const size_t count = children.size();
    const size_t wasRunning = static_cast<size_t>(st.index);  // 0: none
    for (size_t i = 0; i < count; ++i) {
        const Status s = tickChild(i, ctx);
        if (s == goOn_) continue;
        // Halts the earlier running child only if this one comes before it. With child 2 running,
        // wasRunning is 3: child 0 ending the node gives 3 > 1 and child 2 is halted, while child
        // 2 itself gives 3 > 3 and keeps its state. If the node has moved past that child, it has
        // already ended and reset itself.
        if (wasRunning > i + 1) children[wasRunning - 1]->halt(ctx);
        if (s == Status::Running) {
            st.index = static_cast<int32_t>(i + 1);
            return s;
        }
        reset(st);
        return s;
    }
    reset(st);
    return goOn_;
}

Status ParallelNode::tick(TickContext& ctx) const {
    const int count = static_cast<int>(children.size());
    for (const Node* child : children) {
        // A child that has completed is not run again while its siblings are still going; its
        // result is already in the counts.
        if (ctx.states[child->slot].finished) continue;
        Status s = child->tick(ctx);
        if (s == Status::Running) continue;
        if (s == Status::Invalid) return finish(ctx, s);
        // Must come after the child's tick: a child clears its own state when it ends, which would
        // wipe a flag set earlier.
        ctx.states[child->slot].finished = true;
        NodeState& st = state(ctx);
        if (s == Status::Success) ++st.count;
        else ++st.failures;
        if (st.count >= successCount_) return finish(ctx, Status::Success);
        // The second test ends the node as soon as success is out of reach: with 3 children and 2
        // successes needed, the second failure leaves 3 - 2 = 1, too few. It also means that the
        // node cannot stay running once all children have finished, as count - failures is then
        // the number of successes.
        if (st.failures >= failureCount_ || count - st.failures < successCount_) return finish(ctx, Status::Failure);
    }
    return Status::Running;
}

Status ParallelNode::finish(TickContext& ctx, Status status) const {
    // A plain reset would not do: siblings may still be running, and the finished flags sit in the
    // children's states.
    halt(ctx);
    return status;
}

Status WeightedRandomNode::tick(TickContext& ctx) const {
    NodeState& st = state(ctx);
    // An index of 0 means no child is chosen yet. Weights are read only then, so a change in them
    // does not disturb a child already running.
    if (st.index == 0) {
        std::array<double, kMaxWeightedChildren> weights{};
        double total = 0;
        for (size_t i = 0; i < weights_.size(); ++i) {
            double w = 0;
            if (!weights_[i].readNumber(ctx, line, w)) return Status::Failure;
            weights[i] = w > 0 ? w : 0;  // NaN counts as 0
            total += weights[i];
        }
        if (!(total > 0)) return Status::Failure;
        // Walks the running sum until it passes the pick. Weights 1, 0 and 3 total 4; a pick of
        // 2.5 passes child 0 (sum 1), skips child 1 and stops at child 2 (sum 4), stored as index
        // 3.
        double pick = static_cast<double>(Random::shared().value()) * total;
        size_t chosen = 0;
        double sum = 0;
        for (size_t i = 0; i < weights_.size(); ++i) {
            if (weights[i] <= 0) continue;
            chosen = i;  // the last positive one, should rounding carry the pick past the end
            sum += weights[i];
            if (pick < sum) break;
        }
        st.index = static_cast<int32_t>(chosen) + 1;
    }
    Status s = tickChild(static_cast<size_t>(st.index - 1), ctx);
    if (s != Status::Running) reset(state(ctx));
    return s;
}

Status InverterNode::tick(TickContext& ctx) const {
    Status s = tickChild(0, ctx);
    if (s == Status::Success) return Status::Failure;
    if (s == Status::Failure) return Status::Success;
    // Running and Invalid are not outcomes to swap, so they pass through.
    return s;
}

Status ForceNode::tick(TickContext& ctx) const {
    Status s = tickChild(0, ctx);
    return s == Status::Success || s == Status::Failure ? result_ : s;
}

Status RepeatNode::tick(TickContext& ctx) const {
    // With no cycles the child is never ticked, and the answer is the one that using up all the
    // cycles would give.
    if (cycles_ == 0) return repeatOn_;
    for (;;) {
        Status s = tickChild(0, ctx);
        NodeState& st = state(ctx);
        if (s == Status::Running) return s;
        if (s != repeatOn_) {
            reset(st);
            return s;
        }
        // The count lives in the agent's state, so it survives ticks in which the child is
        // running. With 3 cycles and a child that ends at once, it goes 1, 2, 3 within this loop
        // and the node ends in the same tick.
        ++st.count;
        if (cycles_ > 0 && st.count >= cycles_) {
            reset(st);
            return s;
        }
        if (cycles_ < 0) return Status::Running;
    }
}

Status TimeoutNode::tick(TickContext& ctx) const {
    NodeState& st = state(ctx);
    if (!st.started) {
        st.started = true;
        st.since = ctx.now;
    }
    // Checked before the child is ticked, so a child gets no last chance once time is up. With 2
    // seconds and a start at 10, a tick at 11.9 still runs the child and one at 12 halts it. A
    // limit of 0 fails on the first tick without running the child.
    if (ctx.now - st.since >= seconds_) {
        halt(ctx);
        return Status::Failure;
    }
    Status s = tickChild(0, ctx);
    if (s != Status::Running) reset(state(ctx));
    return s;
}

Status DelayNode::tick(TickContext& ctx) const {
    NodeState& st = state(ctx);
    if (!st.started) {
        st.started = true;
        st.since = ctx.now;
    }
    if (!st.waited) {
        if (ctx.now - st.since < seconds_) return Status::Running;
        // Once set, later ticks go straight to the child without looking at the clock, until the
        // child ends and the reset below makes the next run wait again.
        st.waited = true;
    }
    Status s = tickChild(0, ctx);
    if (s != Status::Running) reset(state(ctx));
    return s;
}

Status ActionNode::tick(TickContext& ctx) const {
    // Methods with a numeric entry skip building Values; both paths map the result by the same
    // resultKind. An unreadable argument fails the node before the method is called.
    if (method_.callNumber) {
        double answer = 0;
        if (arguments_.empty()) answer = method_.callNumber(ctx.agent, method_, nullptr);
        else if (!callNumber(ctx, line, method_, arguments_, answer)) return Status::Failure;
        switch (method_.resultKind) {
            case ValueKind::Status: return statusFromAnswer(answer);
            case ValueKind::Bool: return answer != 0 ? Status::Success : Status::Failure;
            default: return Status::Success;
        }
    }
    Value result;
    if (!callMethod(ctx, line, method_, arguments_, result)) return Status::Failure;
    switch (method_.resultKind) {
        case ValueKind::Status: return result.asStatus();
        case ValueKind::Bool: return result.asBool() ? Status::Success : Status::Failure;
        default: return Status::Success;
    }
}

ConditionNode::ConditionNode(Operand left, Comparison comparison, Operand right)
    : left_(std::move(left)), right_(std::move(right)) {
    // One bit for each possible order, picked in result() by shifting by order + 1. LessEqual
    // stores 1 | 2 = 3: equal sides (order 0) find bit 1 set and succeed, while NaN (order 2)
    // looks at bit 3 and fails. NotEqual includes unordered, so it holds for NaN.
    constexpr unsigned less = 1, equal = 2, greater = 4, unordered = 8;
    switch (comparison) {
        case Comparison::Equal: holdsFor_ = equal; break;
        case Comparison::NotEqual: holdsFor_ = less | greater | unordered; break;
        case Comparison::Less: holdsFor_ = less; break;
        case Comparison::LessEqual: holdsFor_ = less | equal; break;
        case Comparison::Greater: holdsFor_ = greater; break;
        case Comparison::GreaterEqual: holdsFor_ = greater | equal; break;
    }
}

NumberConditionNode::Side::Side(const Operand& o) {
    if (o.source == Operand::Source::Property) property = o.property;
    else if (o.source == Operand::Source::Literal) literal = o.literal.number;
    else other = &o;
}

NumberConditionNode::NumberConditionNode(Operand left, Comparison comparison, Operand right)
    : ConditionNode(std::move(left), comparison, std::move(right)), leftSide_(left_), rightSide_(right_) {
    isNumberCondition_ = true;
}

Status NumberConditionNode::tickReadingOthers(TickContext& ctx) const {
    double a = 0, b = 0;
    // The right side is not read when the left one fails, so a method call there is not made.
    if (!leftSide_.read(ctx, line, a) || !rightSide_.read(ctx, line, b)) return Status::Failure;
    return resultOf(a, b);
}

Status TextConditionNode::tick(TickContext& ctx) const {
    Value a, b;
    if (!left_.read(ctx, line, a) || !right_.read(ctx, line, b)) return Status::Failure;
    // Texts always have an order, so the unordered bit plays no part here.
    return result(a.text < b.text ? -1 : (a.text == b.text ? 0 : 1));
}

AssignNode::AssignNode(Operand target, Operand value) : target_(std::move(target)), value_(std::move(value)) {
    // Set in the body, not the initialiser list: plainNumber_ and valueProperty_ are declared
    // before the operands, so they would be initialised from operands not yet constructed.
    const bool plainValue = value_.source == Operand::Source::Literal || value_.source == Operand::Source::Property;
    plainNumber_ = isNumeric(target_.kind) && target_.source == Operand::Source::Property && plainValue;
    valueProperty_ = value_.source == Operand::Source::Property ? value_.property : nullptr;
}

Status AssignNode::tick(TickContext& ctx) const {
    if (plainNumber_) {
        // A number from a property or a literal into a numeric property: nothing can fail.
        const double v = valueProperty_ ? valueProperty_->readNumber(ctx.agent) : value_.literal.number;
        target_.property->writeNumber(ctx.agent, v);
        return Status::Success;
    }
    const bool element = target_.source == Operand::Source::Element;
    // The target's range is checked before the value is read, so a bad index fails without calling
    // a method that would supply the value.
    if (element && target_.element >= target_.property->size(ctx.agent)) {
        warnOutOfRange(ctx, line, target_.text, target_.property->size(ctx.agent));
        return Status::Failure;
    }
    if (isNumeric(target_.kind)) {
        double v = 0;
        if (!value_.readNumber(ctx, line, v)) return Status::Failure;
        if (element) target_.property->setElementNumber(ctx.agent, *target_.property, target_.element, v);
        else target_.property->writeNumber(ctx.agent, v);
        return Status::Success;
    }
    Value v;
    // A value that cannot be read leaves the target untouched.
    if (!value_.read(ctx, line, v)) return Status::Failure;
    if (element) target_.property->setElement(ctx.agent, target_.element, v);
    else target_.property->set(ctx.agent, v);
    return Status::Success;
}

}  // namespace engine::bt
