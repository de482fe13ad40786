#include "engine/bt/TreeNodes.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <array>

namespace engine::bt {
namespace {

// More parameters than an agent method may declare (AgentTypeBuilder checks it).
constexpr size_t kMaxArguments = 8;

void reset(NodeState& state) { state = NodeState{}; }

}  // namespace

void Node::halt(TickContext& ctx) const {
    reset(state(ctx));
    haltChildren(ctx);
}

void Node::haltChildren(TickContext& ctx) const {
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
            size_t size = property->size(ctx.agent);
            if (element >= size) {
                log::warn("behaviour tree {}:{}: {} is out of range ({} elements)", ctx.fileName, line, text, size);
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

bool callMethod(TickContext& ctx, int line, const MethodInfo& method, const std::vector<Operand>& arguments, Value& out) {
    std::array<Value, kMaxArguments> values;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (!arguments[i].read(ctx, line, values[i])) return false;
        if (values[i].kind != method.parameterKinds[i]) values[i] = convertValue(values[i], method.parameterKinds[i]);
    }
    out = method.call(ctx.agent, values.data());
    return true;
}

Status SequenceNode::tick(TickContext& ctx) const {
    NodeState& st = state(ctx);
    const int count = static_cast<int>(children.size());
    // Reactive: index is 1 + the child that was running, which a child before it may abandon.
    const int wasRunning = reactive_ ? st.index - 1 : -1;
    for (int i = reactive_ ? 0 : st.index; i < count; ++i) {
        Status s = children[static_cast<size_t>(i)]->tick(ctx);
        if (s == Status::Success) {
            if (!reactive_) st.index = i + 1;  // progress survives an error in a later child
            continue;
        }
        if (wasRunning > i) children[static_cast<size_t>(wasRunning)]->halt(ctx);
        if (s == Status::Running) {
            st.index = reactive_ ? i + 1 : i;
            return s;
        }
        reset(st);
        return s;
    }
    reset(st);
    return Status::Success;
}

Status FallbackNode::tick(TickContext& ctx) const {
    NodeState& st = state(ctx);
    const int count = static_cast<int>(children.size());
    const int wasRunning = reactive_ ? st.index - 1 : -1;
    for (int i = reactive_ ? 0 : st.index; i < count; ++i) {
        Status s = children[static_cast<size_t>(i)]->tick(ctx);
        if (s == Status::Failure) {
            if (!reactive_) st.index = i + 1;
            continue;
        }
        if (wasRunning > i) children[static_cast<size_t>(wasRunning)]->halt(ctx);
        if (s == Status::Running) {
            st.index = reactive_ ? i + 1 : i;
            return s;
        }
        reset(st);
        return s;
    }
    reset(st);
    return Status::Failure;
}

Status ParallelNode::tick(TickContext& ctx) const {
    const int count = static_cast<int>(children.size());
    for (const Node* child : children) {
        if (ctx.states[static_cast<size_t>(child->slot)].finished) continue;
        Status s = child->tick(ctx);
        if (s == Status::Running) continue;
        if (s == Status::Invalid) return finish(ctx, s);
        ctx.states[static_cast<size_t>(child->slot)].finished = true;
        NodeState& st = state(ctx);
        if (s == Status::Success) ++st.count;
        else ++st.failures;
        if (st.count >= successCount_) return finish(ctx, Status::Success);
        if (st.failures >= failureCount_ || count - st.failures < successCount_) return finish(ctx, Status::Failure);
    }
    return Status::Running;
}

Status ParallelNode::finish(TickContext& ctx, Status status) const {
    halt(ctx);
    return status;
}

Status WeightedRandomNode::tick(TickContext& ctx) const {
    NodeState& st = state(ctx);
    if (st.index == 0) {
        std::array<double, 64> weights{};  // the reader allows no more children
        double total = 0;
        for (size_t i = 0; i < weights_.size(); ++i) {
            Value w;
            if (!weights_[i].read(ctx, line, w)) return Status::Failure;
            weights[i] = w.number > 0 ? w.number : 0;  // NaN counts as 0
            total += weights[i];
        }
        if (!(total > 0)) return Status::Failure;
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
    Status s = children[static_cast<size_t>(st.index - 1)]->tick(ctx);
    if (s != Status::Running) reset(state(ctx));
    return s;
}

Status InverterNode::tick(TickContext& ctx) const {
    Status s = children[0]->tick(ctx);
    if (s == Status::Success) return Status::Failure;
    if (s == Status::Failure) return Status::Success;
    return s;
}

Status ForceNode::tick(TickContext& ctx) const {
    Status s = children[0]->tick(ctx);
    return s == Status::Success || s == Status::Failure ? result_ : s;
}

Status RepeatNode::tick(TickContext& ctx) const {
    if (cycles_ == 0) return repeatOn_;
    for (;;) {
        Status s = children[0]->tick(ctx);
        NodeState& st = state(ctx);
        if (s == Status::Running) return s;
        if (s != repeatOn_) {
            reset(st);
            return s;
        }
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
    if (ctx.now - st.since >= seconds_) {
        halt(ctx);
        return Status::Failure;
    }
    Status s = children[0]->tick(ctx);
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
        st.waited = true;
    }
    Status s = children[0]->tick(ctx);
    if (s != Status::Running) reset(state(ctx));
    return s;
}

Status ActionNode::tick(TickContext& ctx) const {
    Value result;
    if (!callMethod(ctx, line, method_, arguments_, result)) return Status::Failure;
    switch (method_.resultKind) {
        case ValueKind::Status: return result.asStatus();
        case ValueKind::Bool: return result.asBool() ? Status::Success : Status::Failure;
        default: return Status::Success;
    }
}

Status ConditionNode::tick(TickContext& ctx) const {
    Value a, b;
    if (!left_.read(ctx, line, a) || !right_.read(ctx, line, b)) return Status::Failure;
    int order;  // -1, 0, 1; 2 for unordered (NaN)
    if (a.kind == ValueKind::String) order = a.text < b.text ? -1 : (a.text == b.text ? 0 : 1);
    else if (a.number < b.number) order = -1;
    else if (a.number == b.number) order = 0;
    else if (a.number > b.number) order = 1;
    else order = 2;
    bool holds = false;
    switch (comparison_) {
        case Comparison::Equal: holds = order == 0; break;
        case Comparison::NotEqual: holds = order != 0; break;
        case Comparison::Less: holds = order == -1; break;
        case Comparison::LessEqual: holds = order == -1 || order == 0; break;
        case Comparison::Greater: holds = order == 1; break;
        case Comparison::GreaterEqual: holds = order == 1 || order == 0; break;
    }
    return holds ? Status::Success : Status::Failure;
}

Status AssignNode::tick(TickContext& ctx) const {
    Value v;
    if (!value_.read(ctx, line, v)) return Status::Failure;
    if (v.kind != target_.kind) v = convertValue(v, target_.kind);
    if (target_.source == Operand::Source::Element) {
        size_t size = target_.property->size(ctx.agent);
        if (target_.element >= size) {
            log::warn("behaviour tree {}:{}: {} is out of range ({} elements)", ctx.fileName, line, target_.text, size);
            return Status::Failure;
        }
        target_.property->setElement(ctx.agent, target_.element, v);
    } else {
        target_.property->set(ctx.agent, v);
    }
    return Status::Success;
}

}  // namespace engine::bt
