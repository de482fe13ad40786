/*
 * Turns tree XML into nodes inside a BehaviorTree and refuses the document at the first fault,
 * with its line and a message. readTree parses the text and hands the document to a Builder, which
 * first indexes the BehaviorTree elements by ID and then builds recursively from the main tree,
 * expanding each SubTree in place. Names of properties and methods are resolved against the
 * AgentType during the build, so a mistyped name fails here and not when the tree runs. Faults
 * travel as a thrown ReadFailure, which readTree turns into the result; a partly built tree is
 * never handed out.
 */
#include "engine/bt/TreeReader.h"

#include "engine/bt/AgentType.h"
#include "engine/bt/TreeNodes.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine::bt {
namespace {

// Thrown by value from anywhere in the build and caught in readTree. It does not derive from
// std::exception, so a handler for that type would let it pass.
struct ReadFailure {
    int line;
    std::string message;
};

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The result is a view into the caller's text and must not outlive it; text that is all blanks
// gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The casts matter: passing a negative char to std::isalpha or std::isalnum is undefined, and
// bytes of non-ASCII text can be negative.
bool isIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// True only if the whole text is one integer that fits. from_chars takes neither blanks nor a
// leading '+', so callers trim first and "+5" is refused. For "5x" it stores 5 and stops at 'x',
// so `out` must not be used after false.
bool parseInteger(std::string_view s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Same whole-text rule as parseInteger. The isfinite test is needed because from_chars accepts
// "inf" and "nan"; "1e999" already fails as out of range.
bool parseNumber(std::string_view s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// The attributes of one element, each to be taken once; whatever is left is a fault.
class Attributes {
public:
    // Copies the attributes, so taking one leaves the document untouched. emplace keeps the first
    // value if a name is repeated. `type` is stored as a view, so the caller's string must outlive
    // this object.
    Attributes(pugi::xml_node element, std::string_view type, int line) : type_(type), line_(line) {
        for (pugi::xml_attribute a : element.attributes()) all_.emplace(a.name(), a.value());
        take("name");  // the display name editors give a node
    }
    std::optional<std::string> take(std::string_view name) {
        auto it = all_.find(std::string(name));
        if (it == all_.end()) return std::nullopt;
        std::string value = it->second;
        all_.erase(it);
        return value;
    }
    std::string require(std::string_view name) {
        auto v = take(name);
        if (!v) throw ReadFailure{line_, std::string(type_) + " needs the attribute " + quoted(name)};
        return *v;
    }
    // Call this after the last take or require: whatever was not taken by then counts as unknown.
    // That is how a misspelt optional attribute gets reported instead of silently falling back to
    // its default.
    void finish() const {
        if (!all_.empty()) throw ReadFailure{line_, "unknown attribute " + quoted(all_.begin()->first) + " of " + std::string(type_)};
    }

private:
    std::map<std::string, std::string> all_;
    std::string_view type_;
    int line_;
};

// Serves one document. The recursion runs through build, adoptChildren and buildTree, and shares
// trees_ (the index of definitions) and building_ (the trees now being expanded). The nodes go
// into tree_ through make, and no pointer to them is freed here.
class Builder {
public:
    Builder(std::string_view text, const AgentType& type, BehaviorTree& tree) : type_(type), tree_(tree) {
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts_.push_back(i + 1);
    }

    int lineAt(ptrdiff_t offset) const {
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
        return static_cast<int>(it - lineStarts_.begin()) + 1;
    }
    int lineOf(pugi::xml_node node) const { return lineAt(node.offset_debug()); }

    // Indexes all trees before building one, so a SubTree may name a tree defined further down.
    // Trees that the main tree does not reach are never built, so their nodes go unchecked. trees_
    // holds handles into `doc`, which must stay alive during the build.
    void readDocument(const pugi::xml_document& doc) {
        pugi::xml_node root = doc.document_element();
        if (!root || std::string_view(root.name()) != "root")
            throw ReadFailure{root ? lineOf(root) : 1, "the document element must be <root>"};
        Attributes rootAttributes(root, "root", lineOf(root));
        std::string mainName = rootAttributes.take("main_tree_to_execute").value_or("");
        // The version of the format an editor saved it in; every version reads the same here.
        rootAttributes.take("format_version");
        rootAttributes.finish();
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = child.name();
            if (name == "TreeNodesModel") continue;  // an editor's palette: nothing to run
            if (name != "BehaviorTree") throw ReadFailure{lineOf(child), "unknown element " + quoted(name) + " in <root>"};
            std::string id = child.attribute("ID").value();
            if (id.empty()) throw ReadFailure{lineOf(child), "BehaviorTree needs the attribute 'ID'"};
            if (!trees_.emplace(id, child).second) throw ReadFailure{lineOf(child), "second BehaviorTree " + quoted(id)};
        }
        if (trees_.empty()) throw ReadFailure{lineOf(root), "no BehaviorTree in the file"};
        // The main tree may go unnamed only when there is a single tree to choose. A name that
        // matches no tree is refused later by buildTree, at the line of the root element.
        if (mainName.empty()) {
            if (trees_.size() != 1)
                throw ReadFailure{lineOf(root), "several trees and no main_tree_to_execute"};
            mainName = trees_.begin()->first;
        }
        tree_.setRoot(buildTree(mainName, lineOf(root), 0));
    }

private:
    // Expands the tree `id` and returns its top node. `line` is where the tree was asked for, so
    // an unknown or recursive inclusion is reported at the SubTree element and not at the
    // definition.
    Node* buildTree(const std::string& id, int line, int depth) {
        auto it = trees_.find(id);
        if (it == trees_.end()) throw ReadFailure{line, "unknown tree " + quoted(id)};
        // building_ holds just the chain of open inclusions. If A includes B and B includes A, the
        // chain is A, B when A comes up again, and it is refused. A including B twice in a row is
        // fine, since B has been popped by then.
        if (std::find(building_.begin(), building_.end(), id) != building_.end())
            throw ReadFailure{line, "tree " + quoted(id) + " includes itself"};
        pugi::xml_node element = it->second;
        Attributes attributes(element, "BehaviorTree", lineOf(element));
        attributes.take("ID");
        attributes.finish();
        std::vector<pugi::xml_node> nodes = elementChildren(element);
        if (nodes.size() != 1) throw ReadFailure{lineOf(element), "BehaviorTree " + quoted(id) + " must hold exactly one node"};
        // Push and pop must enclose the recursive build. A throw skips the pop, which does no harm
        // because readTree then abandons the whole Builder.
        building_.push_back(id);
        Node* root = build(nodes[0], depth + 1);
        building_.pop_back();
        return root;
    }

    static std::vector<pugi::xml_node> elementChildren(pugi::xml_node element) {
        std::vector<pugi::xml_node> out;
        for (pugi::xml_node c : element.children())
            if (c.type() == pugi::node_element) out.push_back(c);
        return out;
    }

    template <class N, class... A>
    N* make(int line, A&&... args) {
        // Tested before the node is created, so the node numbered kMaxTreeNodes is the last one
        // accepted. The count covers expanded subtrees too, which bounds a small file whose trees
        // include each other many times over.
        if (tree_.nodeCount() >= kMaxTreeNodes)
            throw ReadFailure{line, "more than " + std::to_string(kMaxTreeNodes) + " nodes"};
        N* node = tree_.make<N>(std::forward<A>(args)...);
        node->line = line;
        return node;
    }

    // Builds one element and everything below it. Each branch follows the same order: take the
    // attributes, call finish, check the child count, then make the node and recurse. The depth
    // test comes first so that recursion stops before the stack grows further; the top node of the
    // main tree has depth 1.
    Node* build(pugi::xml_node element, int depth) {
        const int line = lineOf(element);
        if (depth > kMaxTreeDepth) throw ReadFailure{line, "nodes nested more than " + std::to_string(kMaxTreeDepth) + " deep"};
        const std::string tag = element.name();
        std::string type = tag;
        // The editors' generic form: <Action ID="Attack1"/> for <Attack1/>.
        const bool generic = tag == "Action" || tag == "Condition" || tag == "Control" || tag == "Decorator";
        if (generic) {
            // From here on `type` selects the branch, so both spellings build the same node. The
            // ID is only read here; it is taken from `attributes` below so that finish does not
            // report it.
            type = element.attribute("ID").value();
            if (type.empty()) throw ReadFailure{line, "<" + tag + "> needs the attribute 'ID'"};
        }
        Attributes attributes(element, type, line);
        if (generic) attributes.take("ID");
        std::vector<pugi::xml_node> childElements = elementChildren(element);
        // Checks the number of child elements, both bounds included. The message for too few says
        // "at least one", which fits because no caller passes a `min` above 1.
        auto children = [&](size_t min, size_t max) {
            size_t n = childElements.size();
            if (n >= min && n <= max) return;
            std::string wanted = max == 0                ? "no children"
                                 : min == 1 && max == 1 ? "exactly one child"
                                 : n < min              ? "at least one child"
                                                        : "at most " + std::to_string(max) + " children";
            throw ReadFailure{line, type + " takes " + wanted};
        };
        // Children are built in document order, after their parent exists, so the parent counts
        // toward the node limit first. Call it only after `children` has accepted the count.
        auto adoptChildren = [&](Node* node) {
            for (pugi::xml_node c : childElements) node->children.push_back(build(c, depth + 1));
            return node;
        };
        const size_t any = static_cast<size_t>(-1);

        if (type == "Sequence" || type == "ReactiveSequence" || type == "Fallback" || type == "ReactiveFallback") {
            attributes.finish();
            children(1, any);
            bool reactive = type.rfind("Reactive", 0) == 0;
            // `goOn` is the one thing that tells the two families apart: Success for both Sequence
            // types, Failure for both Fallback types. The search finds "Sequence" inside
            // "ReactiveSequence" as well.
            const Status goOn = type.find("Sequence") != std::string::npos ? Status::Success : Status::Failure;
            return adoptChildren(make<SequentialNode>(line, goOn, reactive));
        }
        if (type == "Parallel") {
            // Either name is accepted, but not both at once: with success_count present,
            // success_threshold is never taken and finish refuses it. The failure pair works
            // alike.
            auto successText = attributes.take("success_count");
            if (!successText) successText = attributes.take("success_threshold");
            auto failureText = attributes.take("failure_count");
            if (!failureText) failureText = attributes.take("failure_threshold");
            attributes.finish();
            children(1, any);
            const long long n = static_cast<long long>(childElements.size());
            // Negative values count back from the number of children. With 3 children, -1 gives 3
            // + 1 - 1 = 3 and -3 gives 1, while -4 gives 0 and is refused, as are 0 and 4. Without
            // the attributes, success needs all children and failure needs one.
            auto threshold = [&](const std::optional<std::string>& text, long long fallback, const char* what) {
                long long v = fallback;
                if (text && !parseInteger(trim(*text), v)) throw ReadFailure{line, std::string(what) + " is not an integer: " + quoted(*text)};
                long long resolved = v < 0 ? n + 1 + v : v;  // -1: all children
                if (resolved < 1 || resolved > n)
                    throw ReadFailure{line, std::string(what) + " " + std::to_string(v) + " does not fit " + std::to_string(n) + " children"};
                return static_cast<int>(resolved);
            };
            int success = threshold(successText, -1, "success_count");
            int failure = threshold(failureText, 1, "failure_count");
            return adoptChildren(make<ParallelNode>(line, success, failure));
        }
        if (type == "WeightedRandom") {
            std::string text = attributes.require("weights");
            attributes.finish();
            children(1, kMaxWeightedChildren);
            std::vector<Operand> weights;
            size_t start = 0;
            // Splits at each ';' and runs at least once. "3; {rage}" gives a literal and a
            // property reference. "1;2;" gives a third, empty part, which is refused because it is
            // not a number.
            for (;;) {
                size_t end = text.find(';', start);
                std::string_view part = trim(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
                Operand w = operand(part, ValueKind::Float, false, line);
                // A literal has already been parsed as Float, so this catches references to
                // properties of a non-numeric kind.
                if (!isNumeric(w.kind)) throw ReadFailure{line, "weight " + quoted(part) + " is not a number"};
                weights.push_back(std::move(w));
                if (end == std::string::npos) break;
                start = end + 1;
            }
            // Weights and children must pair up one to one. This comes after the child limit has
            // been checked, so no more than kMaxWeightedChildren weights are kept.
            if (weights.size() != childElements.size())
                throw ReadFailure{line, "WeightedRandom has " + std::to_string(weights.size()) + " weights for " +
                                            std::to_string(childElements.size()) + " children"};
            return adoptChildren(make<WeightedRandomNode>(line, std::move(weights)));
        }
        if (type == "Inverter" || type == "ForceSuccess" || type == "ForceFailure") {
            attributes.finish();
            children(1, 1);
            Node* node = type == "Inverter" ? static_cast<Node*>(make<InverterNode>(line))
                                            : make<ForceNode>(line, type == "ForceSuccess" ? Status::Success : Status::Failure);
            return adoptChildren(node);
        }
        if (type == "Repeat" || type == "RetryUntilSuccessful") {
            const char* key = type == "Repeat" ? "num_cycles" : "num_attempts";
            std::string text = attributes.require(key);
            attributes.finish();
            children(1, 1);
            long long count = 0;
            // The upper bound also makes the cast to int below lossless. Zero and -1 pass; other
            // negative counts do not.
            if (!parseInteger(trim(text), count) || count < -1 || count > 1000000)
                throw ReadFailure{line, std::string(key) + " must be an integer from -1 to 1000000: " + quoted(text)};
            return adoptChildren(make<RepeatNode>(line, static_cast<int>(count), type == "Repeat" ? Status::Success : Status::Failure));
        }
        if (type == "Timeout" || type == "Delay") {
            const char* key = type == "Timeout" ? "msec" : "delay_msec";
            std::string text = attributes.require(key);
            attributes.finish();
            children(1, 1);
            double ms = 0;
            // Fractions are allowed. The file gives milliseconds and the nodes take the value
            // divided by 1000, so 1500 becomes 1.5.
            if (!parseNumber(trim(text), ms) || ms < 0)
                throw ReadFailure{line, std::string(key) + " must be a number of milliseconds, 0 or more: " + quoted(text)};
            Node* node = type == "Timeout" ? static_cast<Node*>(make<TimeoutNode>(line, ms / 1000))
                                           : make<DelayNode>(line, ms / 1000);
            return adoptChildren(node);
        }
        if (type == "SubTree") {
            std::string id = attributes.require("ID");
            // Subtrees share the agent's properties: there is nothing to remap.
            attributes.take("_autoremap");
            attributes.finish();
            children(0, 0);
            // Each inclusion builds its own copy of the tree's nodes under this SubTreeNode, so
            // copies share no node. The included top node sits one level deeper than this one, so
            // depth keeps adding up across inclusions.
            Node* node = make<SubTreeNode>(line);
            node->children.push_back(buildTree(id, line, depth));
            return node;
        }
        if (type == "Compare") {
            std::string leftText = attributes.require("left");
            std::string op = attributes.require("operator");
            std::string rightText = attributes.require("right");
            attributes.finish();
            children(0, 0);
            // With Void as the expected kind, operand refuses a literal: nothing on this side
            // could say what kind it should have.
            Operand left = operand(trim(leftText), ValueKind::Void, true, line);
            if (left.source == Operand::Source::Literal)
                throw ReadFailure{line, "the left of Compare must be a {property} or a method call: " + quoted(leftText)};
            // The left side's kind decides how a literal on the right is read. Against an Int
            // property "5" is accepted and "1.5" refused; against a Status, "success" is a status
            // and not a string. Calls are allowed on the left only.
            Operand right = operand(trim(rightText), left.kind, false, line);
            if (isNumeric(left.kind) != isNumeric(right.kind))
                throw ReadFailure{line, "cannot compare " + std::string(valueKindName(left.kind)) + " with " +
                                            std::string(valueKindName(right.kind))};
            // Bool, Int, Float and Status may be mixed freely here, since all of them are compared
            // as numbers.
            if (isNumeric(left.kind))
                return make<NumberConditionNode>(line, std::move(left), comparison(trim(op), line), std::move(right));
            return make<TextConditionNode>(line, std::move(left), comparison(trim(op), line), std::move(right));
        }
        if (type == "Assign") {
            std::string targetText = attributes.require("target");
            std::string valueText = attributes.require("value");
            attributes.finish();
            children(0, 0);
            // Checked before operand runs, so that a target without a brace gets a message about
            // Assign.
            if (!trim(targetText).starts_with('{'))
                throw ReadFailure{line, "the target of Assign must be a {property}: " + quoted(targetText)};
            Operand target = operand(trim(targetText), ValueKind::Void, false, line);
            // A literal takes the target's kind, so the convertible test below matters for
            // properties and calls: an Int result may go into a Float property, but not into a
            // String one.
            Operand value = operand(trim(valueText), target.kind, true, line);
            if (!convertible(value.kind, target.kind))
                throw ReadFailure{line, "cannot assign " + std::string(valueKindName(value.kind)) + " to " + target.text};
            return make<AssignNode>(line, std::move(target), std::move(value));
        }
        // Comes last, so a built-in node type wins over an agent method of the same name. Each
        // parameter is a required attribute under its own name, and the arguments are stored in
        // parameter order whatever the order in the file.
        if (const MethodInfo* method = type_.method(type)) {
            std::vector<Operand> arguments;
            for (size_t i = 0; i < method->parameterNames.size(); ++i) {
                std::string text = attributes.require(method->parameterNames[i]);
                arguments.push_back(argument(trim(text), *method, i, line));
            }
            attributes.finish();
            children(0, 0);
            return make<ActionNode>(line, *method, std::move(arguments));
        }
        throw ReadFailure{line, "unknown node " + quoted(type)};
    }

    // Symbols and words mean the same. The words are handy for Less and LessEqual, because '<' has
    // to be escaped inside an XML attribute.
    Comparison comparison(std::string_view op, int line) const {
        static const std::pair<std::string_view, Comparison> kNames[] = {
            {"==", Comparison::Equal},        {"Equal", Comparison::Equal},
            {"!=", Comparison::NotEqual},     {"NotEqual", Comparison::NotEqual},
            {"<", Comparison::Less},          {"Less", Comparison::Less},
            {"<=", Comparison::LessEqual},    {"LessEqual", Comparison::LessEqual},
            {">", Comparison::Greater},       {"Greater", Comparison::Greater},
            {">=", Comparison::GreaterEqual}, {"GreaterEqual", Comparison::GreaterEqual},
        };
        for (const auto& [name, c] : kNames)
            if (name == op) return c;
        throw ReadFailure{line, "unknown operator " + quoted(op)};
    }

    // Shared by method nodes and by calls inside operands. Calls are switched off for the argument
    // itself, so calls cannot be nested.
    Operand argument(std::string_view text, const MethodInfo& method, size_t index, int line) {
        ValueKind kind = method.parameterKinds[index];
        Operand a = operand(text, kind, false, line);
        if (!convertible(a.kind, kind))
            throw ReadFailure{line, "argument " + method.parameterNames[index] + " of " + method.name + " takes " +
                                        std::string(valueKindName(kind)) + ", not " + quoted(text)};
        return a;
    }

    // `text` as a value: {property}, {list[index]}, Method(arguments) (where calls are allowed)
    // or a literal of `expected` (with Void, a literal is refused).
    Operand operand(std::string_view text, ValueKind expected, bool allowCall, int line) {
        // The order of the tests matters: braces first, then a call, and anything left is a
        // literal. The operand keeps the property or method pointers it looks up, so what they
        // point at must live as long as the operand.
        Operand o;
        o.text = std::string(text);
        if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
            std::string_view name = trim(text.substr(1, text.size() - 2));
            std::optional<long long> element;
            // For "list[2]" `open` is 4 and the size 7, so one character from position 5 is
            // parsed: "2". Since the last character must be ']', the length never drops below
            // zero. "a[1][2]" fails because "1][2" is no integer.
            if (auto open = name.find('['); open != std::string_view::npos) {
                if (name.back() != ']') throw ReadFailure{line, "bad element reference " + quoted(text)};
                long long i = 0;
                if (!parseInteger(trim(name.substr(open + 1, name.size() - open - 2)), i) || i < 0)
                    throw ReadFailure{line, "bad element index in " + quoted(text)};
                element = i;
                name = trim(name.substr(0, open));
            }
            const PropertyInfo* property = type_.property(name);
            if (!property) throw ReadFailure{line, "unknown property " + quoted(name)};
            if (property->isList && !element)
                throw ReadFailure{line, quoted(name) + " is a list: name an element, as {" + std::string(name) + "[0]}"};
            if (!property->isList && element) throw ReadFailure{line, quoted(name) + " is not a list"};
            o.source = element ? Operand::Source::Element : Operand::Source::Property;
            o.property = property;
            o.element = element ? static_cast<size_t>(*element) : 0;
            o.kind = property->kind;
            return o;
        }
        // Finding '(' first guarantees that the text is not empty when back() is called. Where
        // calls are allowed, a text shaped like Name(...) is always taken as a call, even if a
        // string is expected; "(x)" has no identifier in front and stays a literal.
        if (auto open = text.find('('); allowCall && open != std::string_view::npos && text.back() == ')' &&
                                         isIdentifier(trim(text.substr(0, open)))) {
            std::string_view name = trim(text.substr(0, open));
            const MethodInfo* method = type_.method(name);
            if (!method) throw ReadFailure{line, "unknown method " + quoted(name)};
            // A method without a result can still serve as a node of its own, but not as a value.
            if (method->resultKind == ValueKind::Void) throw ReadFailure{line, quoted(name) + " gives no value"};
            std::string_view inside = trim(text.substr(open + 1, text.size() - open - 2));
            std::vector<std::string_view> parts;
            // Splits at every comma, so a string argument cannot contain one. Empty brackets skip
            // the loop and give no arguments. "a, b," gives "a", "b" and an empty third part, so a
            // stray comma shows up in the count or as a bad argument.
            while (!inside.empty()) {
                size_t comma = inside.find(',');
                parts.push_back(trim(inside.substr(0, comma)));
                if (comma == std::string_view::npos) break;
                inside = trim(inside.substr(comma + 1));
                if (inside.empty()) parts.push_back(inside);  // a trailing comma: an empty argument
            }
            if (parts.size() != method->parameterKinds.size())
                throw ReadFailure{line, quoted(name) + " takes " + std::to_string(method->parameterKinds.size()) +
                                            " arguments, given " + std::to_string(parts.size())};
            for (size_t i = 0; i < parts.size(); ++i) o.arguments.push_back(argument(parts[i], *method, i, line));
            o.source = Operand::Source::Call;
            o.method = method;
            o.kind = method->resultKind;
            return o;
        }
        if (expected == ValueKind::Void) throw ReadFailure{line, "expected a {property}, not " + quoted(text)};
        o.source = Operand::Source::Literal;
        o.kind = expected;
        o.literal = literal(text, expected, line);
        return o;
    }

    // Parses text the caller has already trimmed. Strings are kept as written, without unquoting,
    // and status names must match statusName exactly. `bad` only makes the failure; each use has
    // to throw it.
    static Value literal(std::string_view text, ValueKind kind, int line) {
        auto bad = [&]() { return ReadFailure{line, quoted(text) + " is not a " + std::string(valueKindName(kind))}; };
        switch (kind) {
            case ValueKind::String: return Value::ofString(std::string(text));
            case ValueKind::Bool:
                if (text == "true" || text == "1") return Value::ofBool(true);
                if (text == "false" || text == "0") return Value::ofBool(false);
                throw bad();
            case ValueKind::Status:
                for (Status s : {Status::Invalid, Status::Success, Status::Failure, Status::Running})
                    if (text == statusName(s)) return Value::ofStatus(s);
                throw bad();
            case ValueKind::Int: {
                long long v = 0;
                // Parsing into a wider type allows an explicit range test before the cast:
                // 2147483647 passes and 2147483648 is refused.
                if (!parseInteger(text, v) || v < INT32_MIN || v > INT32_MAX) throw bad();
                return Value::ofInt(static_cast<int32_t>(v));
            }
            case ValueKind::Float: {
                double v = 0;
                if (!parseNumber(text, v)) throw bad();
                return Value::ofFloat(v);
            }
            case ValueKind::Void: break;
        }
        throw bad();
    }

    const AgentType& type_;
    BehaviorTree& tree_;
    std::vector<size_t> lineStarts_;
    std::map<std::string, pugi::xml_node> trees_;
    std::vector<std::string> building_;
};

}  // namespace

// `result.tree` is set only after the whole build has succeeded, so a non-null tree is the sign of
// success. Both failure paths return with it null and with line and error filled in.
TreeReadResult readTree(std::string_view xml, std::string fileName, const AgentType& type) {
    TreeReadResult result;
    auto tree = std::make_shared<BehaviorTree>(fileName, type);
    Builder builder(xml, type, *tree);
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        // The Builder exists before parsing just so that its line table can place the parser's
        // offset.
        result.line = builder.lineAt(parsed.offset);
        result.error = std::string("malformed XML: ") + parsed.description();
        return result;
    }
    try {
        builder.readDocument(doc);
    } catch (const ReadFailure& failure) {
        result.line = failure.line;
        result.error = failure.message;
        return result;
    }
    result.tree = std::move(tree);
    return result;
}

}  // namespace engine::bt
