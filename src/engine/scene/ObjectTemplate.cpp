/*
 * Turns JSON text into a checked tree of template nodes and builds live objects from such a tree.
 * parse reads the whole document into nodes before it checks reference paths, since a reference
 * may name an object that comes later. Failures travel as ParseError, gain their location on the
 * way up and end as text in the result. instantiate creates the objects, sets plain fields as it
 * goes and queues references, which it resolves once the tree is complete. The new root is
 * activated after that, so awake finds the references already set.
 */
#include "engine/scene/ObjectTemplate.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <climits>
#include <cmath>

namespace engine {

using nlohmann::json;

namespace {

// Deep enough for any real screen; keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 64;

// Not derived from std::exception, so a handler for that type does not catch it; the code that
// adds locations catches it by its own name.
struct ParseError {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw ParseError{std::move(message)}; }

std::string typeOf(const json& j) {
    if (j.is_number()) return "number";
    return j.type_name();
}

// Null means the key is absent. A key whose value is JSON null gives a valid pointer, which the
// caller's type check then judges. The pointer leads into the document and lives no longer than
// it.
const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An unknown key is an error so that a misspelt one, such as "postion", is reported instead of
// silently leaving the default in place.
void checkKeys(const json& object, std::initializer_list<const char*> known) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) fail("unknown key '" + it.key() + "'");
    }
}

float toFloat(const json& j) {
    if (!j.is_number()) fail("number expected, got " + typeOf(j));
    double d = j.get<double>();
    // Checked while still a double: 1e39 fits a double but lies beyond FLT_MAX, about 3.4e38, and
    // converting it to float would be undefined.
    if (std::fabs(d) > FLT_MAX) fail("number out of range");
    return static_cast<float>(d);
}

// Equal bounds demand an exact count. With bounds 3 and 4, an array of five fails with "array of 3
// to 4 numbers expected, got array of 5". The text is built in a lambda, so valid input does not
// pay for it.
std::vector<float> numbers(const json& j, size_t minCount, size_t maxCount) {
    auto expected = [&] {
        return minCount == maxCount ? "array of " + std::to_string(minCount) + " numbers"
                                    : "array of " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers";
    };
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        fail(expected() + " expected, got " + (j.is_array() ? "array of " + std::to_string(j.size()) : typeOf(j)));
    std::vector<float> out;
    for (const json& e : j) {
        if (!e.is_number()) fail(expected() + " expected, got " + typeOf(e) + " in the array");
        out.push_back(toFloat(e));
    }
    return out;
}

Vector3 vector3(const json& j) {
    auto v = numbers(j, 3, 3);
    return {v[0], v[1], v[2]};
}

FieldValue scalarFromJson(FieldKind kind, const json& j) {
    switch (kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) fail("boolean expected, got " + typeOf(j));
            return FieldValue(j.get<bool>());
        case FieldKind::Int: {
            // The test is on how the number was written, not on its value: 2.0 is held as a float
            // and is refused like 2.5.
            if (j.is_number_float()) fail("integer expected, got a fractional number");
            if (!j.is_number()) fail("integer expected, got " + typeOf(j));
            // Unsigned values are compared as unsigned. Read as int64_t, 18446744073709551615
            // would become -1 and pass the range test.
            if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                                       : (j.get<int64_t>() > INT_MAX || j.get<int64_t>() < INT_MIN))
                fail("integer out of range");
            return FieldValue(static_cast<int>(j.get<int64_t>()));
        }
        case FieldKind::Float: return FieldValue(toFloat(j));
        case FieldKind::Double:
            if (!j.is_number()) fail("number expected, got " + typeOf(j));
            return FieldValue(j.get<double>());
        case FieldKind::String:
            if (!j.is_string()) fail("string expected, got " + typeOf(j));
            return FieldValue(j.get<std::string>());
        case FieldKind::Vector2: {
            auto v = numbers(j, 2, 2);
            return FieldValue(Vector2{v[0], v[1]});
        }
        case FieldKind::Vector3: return FieldValue(vector3(j));
        case FieldKind::Vector4: {
            auto v = numbers(j, 4, 4);
            return FieldValue(Vector4{v[0], v[1], v[2], v[3]});
        }
        case FieldKind::Color: {
            auto v = numbers(j, 3, 4);
            // Three numbers leave alpha at 1, so 1, 0, 0 is an opaque red.
            return FieldValue(Color{v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f});
        }
        case FieldKind::Quaternion: {
            // Three numbers are Euler degrees, four are x, y, z, w.
            auto v = numbers(j, 3, 4);
            // The four-number form is normalized, so 0, 0, 0, 2 gives the same rotation as 0, 0,
            // 0, 1.
            return FieldValue(v.size() == 3 ? Quaternion::euler({v[0], v[1], v[2]})
                                            : Quaternion{v[0], v[1], v[2], v[3]}.normalized());
        }
        case FieldKind::Rect: {
            auto v = numbers(j, 4, 4);
            return FieldValue(Rect{v[0], v[1], v[2], v[3]});
        }
        // TemplateParser::value handles lists and references before it calls this function. A list
        // whose elements are themselves lists still arrives here and is refused.
        case FieldKind::List:
        case FieldKind::Ref: break;
    }
    fail("unsupported field kind");
}

}  // namespace

// Reads the JSON tree into template nodes, checking every type, field and reference path.
class TemplateParser {
public:
    using Node = ObjectTemplate::Node;
    using FieldSetting = ObjectTemplate::FieldSetting;

    void node(const json& j, Node& out, const std::string& path, int depth) {
        // context_ is the path that parse puts in front of an error. Until the name is known it
        // holds the parent's path, which is empty for the root.
        context_ = path;
        // The root has depth 0, so a chain down to depth 64 is accepted and an object at depth 65
        // fails. The check precedes the recursion into children, which bounds the stack used here.
        if (depth > kMaxDepth) fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!j.is_object()) fail("object expected, got " + typeOf(j));
        const json* name = member(j, "name");
        if (!name || !name->is_string()) fail(name ? "'name' must be a string" : "'name' is missing");
        out.name = name->get<std::string>();
        // The slash separates names in reference paths, so findNode could not reach an object with
        // one in its name.
        if (out.name.find('/') != std::string::npos) fail("'name' must not contain '/'");
        context_ = path.empty() ? out.name : path + "/" + out.name;
        // A local copy, because parsing a child overwrites context_ and the later children still
        // need this path.
        const std::string here = context_;
        checkKeys(j, {"name", "active", "layer", "tag", "transform", "components", "children"});

        if (const json* v = member(j, "active")) {
            if (!v->is_boolean()) fail("'active': boolean expected, got " + typeOf(*v));
            out.active = v->get<bool>();
        }
        if (const json* v = member(j, "layer")) {
            // An unsigned value too large for int64_t reads as negative here, so the lower bound
            // refuses it.
            if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 31)
                fail("'layer': integer 0 to 31 expected");
            out.layer = static_cast<int>(v->get<int64_t>());
        }
        if (const json* v = member(j, "tag")) {
            if (!v->is_string()) fail("'tag': string expected, got " + typeOf(*v));
            out.tag = v->get<std::string>();
        }
        if (const json* t = member(j, "transform")) transform(*t, out);
        if (const json* list = member(j, "components")) {
            if (!list->is_array()) fail("'components': array expected, got " + typeOf(*list));
            for (const json& c : *list) {
                context_ = here;
                component(c, out);
            }
        }
        if (const json* list = member(j, "children")) {
            if (!list->is_array()) fail("'children': array expected, got " + typeOf(*list));
            for (const json& c : *list) {
                out.children.emplace_back();
                // The reference to the new child stays valid during the call, because the
                // recursion adds to the child's own list and the next sibling is added only after
                // it returns.
                node(c, out.children.back(), here, depth + 1);
            }
        }
        context_ = here;
    }

    // Every reference path must name an object of the template.
    void checkRefs(const Node& n, const Node& root, const std::string& path) {
        // This path serves the messages alone. References are looked up from root, whichever node
        // holds them.
        std::string here = path.empty() ? n.name : path + "/" + n.name;
        auto check = [&](const FieldSetting& s, const std::string& where) {
            auto checkPath = [&](const std::string& path) {
                // The message carries its full location and starts with "template ", which parse
                // recognises. context_ cannot supply the location in this pass, as it stays at the
                // root's path after node has finished.
                if (!findNode(root, path))
                    fail("template " + here + ": " + where + "field '" + s.field->name + "': no object at path '" +
                         path + "'");
            };
            // A null reference has no path and needs no target; null entries of a list are skipped
            // in the same way.
            if (s.refPath) checkPath(*s.refPath);
            if (s.refPaths)
                for (const auto& path : *s.refPaths)
                    if (path) checkPath(*path);
        };
        for (const auto& s : n.transformFields) check(s, "transform: ");
        for (const auto& c : n.components)
            for (const auto& s : c.fields) check(s, "component '" + c.type->name() + "': ");
        for (const auto& child : n.children) checkRefs(child, root, here);
    }

    // Paths start below the root and leave out its name; the empty path is the root itself. For
    // "Panel/Icon" the first turn finds Panel among the root's children and keeps "Icon", the
    // second finds Icon and ends with an empty rest. Among siblings of the same name the first one
    // wins.
    static const Node* findNode(const Node& root, std::string_view path) {
        const Node* at = &root;
        while (!path.empty()) {
            size_t slash = path.find('/');
            std::string_view name = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            const Node* next = nullptr;
            for (const Node& c : at->children)
                if (c.name == name) {
                    next = &c;
                    break;
                }
            if (!next) return nullptr;
            at = next;
        }
        return at;
    }

    const std::string& context() const { return context_; }

private:
    void transform(const json& j, Node& out) {
        std::string where = "transform: ";
        // Errors from below are caught and thrown again with the place in front, so a bad field
        // reads "transform: field 'x': number expected, got string".
        try {
            if (!j.is_object()) fail("object expected, got " + typeOf(j));
            checkKeys(j, {"type", "position", "rotation", "scale", "fields"});
            if (const json* v = member(j, "type")) {
                if (!v->is_string()) fail("'type': string expected, got " + typeOf(*v));
                std::string type = v->get<std::string>();
                const ComponentType* t = ComponentRegistry::instance().find(type);
                if (!t || !t->isTransform()) fail("'" + type + "' is not a registered transform type");
                // Null stands for the plain Transform, which instantiate then makes directly
                // instead of through a registered factory.
                out.transformType = type == "Transform" ? nullptr : t;
            }
            if (const json* v = member(j, "position")) out.position = vector3(*v);
            // Taken as three Euler angles; the four-number form is accepted for quaternion fields
            // but not here.
            if (const json* v = member(j, "rotation")) out.rotation = vector3(*v);
            if (const json* v = member(j, "scale")) out.scale = vector3(*v);
            if (const json* v = member(j, "fields")) {
                // The type has been read by now wherever it stands in the JSON, so a derived
                // transform's fields are looked up on that derived type.
                const ComponentType* t = out.transformType ? out.transformType : ComponentRegistry::instance().find("Transform");
                fields(*v, *t, out.transformFields);
            }
        } catch (const ParseError& e) {
            fail(where + e.message);
        }
    }

    void component(const json& j, Node& out) {
        std::string where = "component";
        try {
            if (!j.is_object()) fail("object expected, got " + typeOf(j));
            // Read before the other keys, so that the errors that follow can name the component by
            // its type.
            const json* type = member(j, "type");
            if (!type || !type->is_string()) fail(type ? "'type' must be a string" : "'type' is missing");
            std::string typeName = type->get<std::string>();
            where = "component '" + typeName + "'";
            const ComponentType* t = ComponentRegistry::instance().find(typeName);
            if (!t) fail("unknown type");
            // An object has one transform, and attach would refuse a second; refusing it here
            // reports the mistake when the template is parsed.
            if (t->isTransform()) fail("a transform type; use the object's \"transform\"");
            checkKeys(j, {"type", "enabled", "fields"});
            ObjectTemplate::ComponentNode node;
            node.type = t;
            if (const json* v = member(j, "enabled")) {
                if (!v->is_boolean()) fail("'enabled': boolean expected, got " + typeOf(*v));
                node.enabled = v->get<bool>();
            }
            if (const json* v = member(j, "fields")) fields(*v, *t, node.fields);
            out.components.push_back(std::move(node));
        } catch (const ParseError& e) {
            fail(where + ": " + e.message);
        }
    }

    void fields(const json& j, const ComponentType& type, std::vector<FieldSetting>& out) {
        if (!j.is_object()) fail("'fields': object expected, got " + typeOf(j));
        // The JSON library keeps an object's keys sorted, so fields are stored, and later applied,
        // in key order and not in the order of the text.
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                const FieldInfo* info = type.field(it.key());
                if (!info) fail("unknown field");
                out.push_back(value(*info, it.value()));
            } catch (const ParseError& e) {
                fail("field '" + it.key() + "': " + e.message);
            }
        }
    }

    static FieldSetting value(const FieldInfo& info, const json& j) {
        FieldSetting s;
        // The setting points at the registry's field description instead of copying it, so that
        // description must outlive the template.
        s.field = &info;
        // A reference is {"ref": path} or null.
        auto refPath = [](const json& r) -> std::optional<std::string> {
            if (r.is_null()) return std::nullopt;
            // Demanding exactly one key makes an extra key beside "ref" an error instead of
            // ignoring it.
            const json* path = r.is_object() && r.size() == 1 ? member(r, "ref") : nullptr;
            if (!path || !path->is_string()) fail("{\"ref\": path} or null expected, got " + typeOf(r));
            return path->get<std::string>();
        };
        if (info.kind == FieldKind::Ref) {
            // For null this leaves refPath empty, so instantiate queues nothing and applies the
            // untouched s.value at once.
            s.refPath = refPath(j);
            return s;
        }
        if (info.kind == FieldKind::List && info.elementKind == FieldKind::Ref) {
            if (!j.is_array()) fail("array expected, got " + typeOf(j));
            // Made even for an empty array, so that instantiate takes it for a list of references
            // and sets an empty list. The array [{"ref": "A"}, null] becomes the path "A" followed
            // by an empty entry, which keeps the positions.
            s.refPaths.emplace();
            for (size_t i = 0; i < j.size(); ++i) {
                try {
                    s.refPaths->push_back(refPath(j[i]));
                } catch (const ParseError& e) {
                    fail("element " + std::to_string(i) + ": " + e.message);
                }
            }
            return s;
        }
        if (info.kind == FieldKind::List) {
            if (!j.is_array()) fail("array expected, got " + typeOf(j));
            FieldList list;
            for (size_t i = 0; i < j.size(); ++i) {
                try {
                    // One bad element rejects the whole template, with its zero-based index in the
                    // message.
                    list.push_back(scalarFromJson(info.elementKind, j[i]));
                } catch (const ParseError& e) {
                    fail("element " + std::to_string(i) + ": " + e.message);
                }
            }
            s.value = FieldValue(std::move(list));
            return s;
        }
        s.value = scalarFromJson(info.kind, j);
        return s;
    }

    std::string context_;
};

TemplateParseResult ObjectTemplate::parse(std::string_view text) {
    TemplateParseResult result;
    json document;
    // The syntax error type derives from json::exception, so its handler must stand first; it is
    // the one that has a byte offset to report.
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        result.error = "template: JSON syntax error at offset " + std::to_string(e.byte) + ": " + e.what();
        return result;
    } catch (const json::exception& e) {
        // Not a syntax error yet not JSON we can hold, such as a number beyond a double.
        result.error = std::string("template: not valid JSON: ") + e.what();
        return result;
    }
    TemplateParser parser;
    ObjectTemplate tmpl;
    try {
        parser.node(document, tmpl.root_, "", 0);
        // Runs only after the whole tree is read. During the first pass a path to a later sibling
        // would look like a missing object.
        parser.checkRefs(tmpl.root_, tmpl.root_, "");
    } catch (const ParseError& e) {
        // checkRefs writes its own location; the rest is prefixed with the object's path.
        result.error = e.message.rfind("template ", 0) == 0
                           ? e.message
                           : "template " + (parser.context().empty() ? std::string("?") : parser.context()) + ": " +
                                 e.message;
        return result;
    } catch (const std::exception& e) {
        result.error = std::string("template: ") + e.what();
        return result;
    }
    // Reached only when both passes succeed, so a result with an error carries no half-read
    // template.
    result.value = std::move(tmpl);
    return result;
}

namespace {

// Lives only within one instantiate call: component points into the new objects and paths into the
// template's own nodes. When paths is set, path is left empty.
struct PendingRef {
    Component* component;
    const FieldInfo* field;
    std::string path;
    std::string owner;  // for messages
    const std::vector<std::optional<std::string>>* paths = nullptr;  // a list of references instead
};

// A failure is logged and does not leave this function as an exception, so one bad field does not
// stop the rest of the object from being built. The setter may fail by throwing or by returning
// false, and each has its own message.
bool applyField(Component& component, const FieldInfo& field, const FieldValue& value, const std::string& owner) {
    bool ok = false;
    try {
        ok = field.set(component, value);
    } catch (const std::exception& e) {
        log::error("template {}: field '{}': {}", owner, field.name, e.what());
        return false;
    }
    if (!ok) log::error("template {}: field '{}': value of the wrong kind", owner, field.name);
    return ok;
}

}  // namespace

GameObject* ObjectTemplate::instantiate(Scene& scene, Transform* parent) const {
    std::vector<PendingRef> refs;
    // A lambda cannot name itself, so build receives itself as self for the recursion over
    // children.
    auto build = [&](auto& self, const Node& node, Transform* into, bool isRoot, const std::string& path) -> GameObject* {
        // The cast relies on the parser, which accepts only registered transform types for
        // transformType.
        std::shared_ptr<Transform> transform = node.transformType
                                                   ? std::static_pointer_cast<Transform>(node.transformType->create())
                                                   : std::make_shared<Transform>();
        // Everything is built below an inactive root; the root is activated last.
        GameObject* object = GameObject::createWithTransform(scene, node.name, transform, isRoot ? false : node.active);
        object->setLayer(node.layer);
        object->setTag(node.tag);
        transform->setLocalPosition(node.position);
        transform->setLocalEulerAngles(node.rotation);
        transform->setLocalScale(node.scale);
        if (into) transform->setParent(into, false);
        std::string here = path.empty() ? node.name : path + "/" + node.name;
        auto set = [&](Component& c, const std::vector<FieldSetting>& fields) {
            // Plain values are set at once. References wait, because their target may not exist
            // yet: the first child may refer to an object below the second.
            for (const FieldSetting& s : fields) {
                if (s.refPath)
                    refs.push_back({&c, s.field, *s.refPath, here});
                else if (s.refPaths)
                    refs.push_back({&c, s.field, {}, here, &*s.refPaths});
                else
                    applyField(c, *s.field, s.value, here);
            }
        };
        set(*transform, node.transformFields);
        for (const ComponentNode& c : node.components) {
            Component* made = object->attach(c.type->create());
            // attach has refused the component or was given none; its settings are dropped, and
            // building goes on with the next one.
            if (!made) continue;
            // Below the inactive root attach has not run awake, so the enabled flag and the plain
            // fields are in place before the first hook.
            made->setEnabled(c.enabled);
            set(*made, c.fields);
        }
        for (const Node& child : node.children) self(self, child, transform.get(), false, here);
        return object;
    };
    GameObject* root = build(build, root_, nullptr, true, "");
    // If the parent is refused, the finished tree is destroyed at once, so the caller gets null
    // and no stray root stays in the scene.
    if (parent && !root->transform()->setParent(parent, false)) {
        scene.destroyImmediate(root);
        return nullptr;
    }
    auto resolve = [&](const PendingRef& r, const std::string& path) -> Object* {
        // The path is followed from the new root, so each instance refers to its own objects and
        // not to those of another copy.
        Transform* at = root->transform()->find(path);
        // The field picks what it wants from the object found. parse has checked that the path
        // exists in the template but not what the object holds, so this can still give null, for
        // instance when the wanted component is not there.
        Object* target = at ? r.field->resolve(*at->gameObject()) : nullptr;
        if (!target)
            log::error("template {}: field '{}': no {} at '{}'", r.owner, r.field->name, r.field->refType, path);
        return target;
    };
    for (const PendingRef& r : refs) {
        if (r.paths) {
            // An entry that does not resolve stays null: the others keep their places.
            FieldList list;
            // For the paths A, null and B, where A does not resolve, the list is null, null, B.
            for (const auto& path : *r.paths) list.push_back(path ? FieldValue(resolve(r, *path)) : FieldValue());
            applyField(*r.component, *r.field, FieldValue(std::move(list)), r.owner);
            continue;
        }
        // An unresolved single reference is logged by resolve and the field is left unset, so it
        // keeps the value the component was made with.
        if (Object* target = resolve(r, r.path)) applyField(*r.component, *r.field, FieldValue(target), r.owner);
    }
    // Switching the root on starts one walk over the whole subtree, with parents awake before
    // children. If the template's root is inactive, the flag already matches and no hook runs;
    // below an inactive parent the hooks wait until that parent is switched on.
    root->setActive(root_.active);
    return root;
}

}  // namespace engine
