/*
 * Checks the path from JSON text to live objects: types and their fields are registered by name, a
 * template is parsed and validated against that registry, and instantiate() then builds the tree.
 * References are written as paths and become pointers to objects or components of the new tree.
 * The same registered fields also drive the copying of existing trees and generic access by field
 * name. Tests call registerTypes() before they parse, because unknown types and fields are parse
 * errors.
 */
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/ObjectTemplate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Templates give the value as a number, so 2 in the JSON becomes Jump. Reordering the enumerators
// changes what existing numbers mean.
enum class Mode { Idle, Run, Jump };

// Carries one member for each kind of field the tests exercise: numbers, text, vectors, an enum,
// lists, a property behind a getter and setter, and references to an object, a component and a
// list of components.
class Mover : public Component {
    QM_COMPONENT(Mover)
public:
    float speed = 0;
    int count = 0;
    double weight = 0;
    bool on = false;
    std::string label;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Color color;
    Quaternion turn;
    Rect area;
    Mode mode = Mode::Idle;
    std::vector<int> numbers;
    std::vector<Vector3> path;
    ObjectRef<GameObject> target;
    // A reference to a component is still written as the path of an object; the component of this
    // type on that object is what gets stored.
    ObjectRef<Mover> partner;
    std::vector<ObjectRef<Mover>> crew;

    const std::string& title() const { return title_; }
    // Wraps the text so that a pass through the setter leaves a mark. Loading "hello" gives
    // "<hello>", and copying that component gives "<<hello>>". A direct write to title_ would show
    // up as missing brackets.
    void setTitle(const std::string& t) { title_ = "<" + t + ">"; }

    // What awake saw: fields and references are in place before it runs.
    float speedAtAwake = -1;
    GameObject* targetAtAwake = nullptr;

protected:
    // Saves what is visible at this moment, so a test can later tell whether fields and references
    // were set before or after awake.
    void awake() override {
        speedAtAwake = speed;
        targetAtAwake = target.get();
    }

private:
    std::string title_;
};

// Takes the place of an object's plain transform and adds a field of its own, to show that
// transform types can carry registered fields too.
class Panel : public Transform {
    QM_COMPONENT(Panel)
public:
    Vector2 size;
};

// The registry is a single instance shared by the tests in the process, so registration must
// happen once. The static initialiser ensures that, and calling this at the start of a test lets
// tests run alone or in any order.
void registerTypes() {
    static bool done = [] {
        auto& registry = ComponentRegistry::instance();
        // The names given here are the keys that templates use. A title goes through its getter
        // and setter instead of a member pointer, while ref and refList mark fields whose values
        // are paths to be resolved after parsing.
        registry.add<Mover>("Mover")
            .field("speed", &Mover::speed)
            .field("count", &Mover::count)
            .field("weight", &Mover::weight)
            .field("on", &Mover::on)
            .field("label", &Mover::label)
            .field("v2", &Mover::v2)
            .field("v3", &Mover::v3)
            .field("v4", &Mover::v4)
            .field("color", &Mover::color)
            .field("turn", &Mover::turn)
            .field("area", &Mover::area)
            .field("mode", &Mover::mode)
            .field("numbers", &Mover::numbers)
            .field("path", &Mover::path)
            .field("title", &Mover::title, &Mover::setTitle)
            .ref("target", &Mover::target)
            .ref("partner", &Mover::partner)
            .refList("crew", &Mover::crew);
        // Nothing here states that this is a transform type; deriving from Transform is enough, as
        // the registry test confirms with isTransform().
        registry.add<Panel>("Panel").field("size", &Panel::size);
        return true;
    }();
    (void)done;
}

// Reference paths start at the template's root, whichever object holds the field. So "Body/Hand"
// on the root means its grandchild, and the empty path on Body means the root object, not Body
// itself. In a component field the empty path picks that component on the root. The crew list
// mixes a component, a null and the root's own Mover to cover these forms.
const char* kGood = R"({
  "name": "Panel", "layer": 5, "tag": "UI",
  "transform": {"type": "Panel", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
                "fields": {"size": [300, 200]}},
  "components": [{"type": "Mover", "fields": {
      "speed": 2.5, "count": 7, "weight": 0.125, "on": true, "label": "go",
      "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "color": [1, 0, 0], "turn": [0, 0, 0, 1],
      "area": [0, 0, 10, 20], "mode": 2, "numbers": [1, 2, 3], "path": [[0, 0, 0], [1, 1, 1]],
      "title": "hello", "target": {"ref": "Body/Hand"}, "partner": {"ref": "Body"},
      "crew": [{"ref": "Body"}, null, {"ref": ""}]}}],
  "children": [
    {"name": "Body", "components": [{"type": "Mover", "enabled": false, "fields": {"target": {"ref": ""}}}],
     "children": [{"name": "Hand"}]},
    {"name": "Hidden", "active": false}
  ]
})";

TEST(ObjectTemplate, BuildsObjectsWithTransformsFieldsAndReferences) {
    registerTypes();
    Engine e;
    auto parsed = ObjectTemplate::parse(kGood);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.value->name(), "Panel");
    GameObject* panel = parsed.value->instantiate(e.scene());
    ASSERT_NE(panel, nullptr);

    EXPECT_EQ(panel->layer(), 5);
    EXPECT_EQ(panel->tag(), "UI");
    // The template names "Panel" as its transform type, so the object must have that class from
    // the start and not a plain Transform.
    auto* rect = dynamic_cast<Panel*>(panel->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->size, (Vector2{300, 200}));
    EXPECT_EQ(rect->localPosition(), (Vector3{1, 2, 3}));
    // Rotation is given as Euler angles but stored as a quaternion, so the angle read back may be
    // off by rounding and is compared with a tolerance.
    EXPECT_NEAR(rect->localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(rect->localScale(), (Vector3{2, 2, 2}));

    auto* m = panel->getComponent<Mover>();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->speed, 2.5f);
    EXPECT_EQ(m->count, 7);
    EXPECT_DOUBLE_EQ(m->weight, 0.125);
    EXPECT_TRUE(m->on);
    EXPECT_EQ(m->label, "go");
    EXPECT_EQ(m->v2, (Vector2{1, 2}));
    EXPECT_EQ(m->v3, (Vector3{1, 2, 3}));
    EXPECT_EQ(m->v4, (Vector4{1, 2, 3, 4}));
    // The template lists three numbers for the colour; the missing alpha becomes 1.
    EXPECT_EQ(m->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(m->turn, Quaternion::identity());
    EXPECT_EQ(m->area, (Rect{0, 0, 10, 20}));
    EXPECT_EQ(m->mode, Mode::Jump);
    EXPECT_EQ(m->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m->path.size(), 2u);
    EXPECT_EQ(m->title(), "<hello>");

    GameObject* body = e.scene().find("Panel/Body");
    GameObject* hand = e.scene().find("Panel/Body/Hand");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(m->target.get(), hand);
    EXPECT_EQ(m->partner.get(), body->getComponent<Mover>());
    // A null entry keeps its place in the list. The size is 3 with entry 1 unset, so the indices
    // match those in the JSON.
    ASSERT_EQ(m->crew.size(), 3u);
    EXPECT_EQ(m->crew[0].get(), body->getComponent<Mover>());
    EXPECT_FALSE(m->crew[1]);
    EXPECT_EQ(m->crew[2].get(), m);
    EXPECT_EQ(m->speedAtAwake, 2.5f) << "awake runs after the fields are set";
    EXPECT_EQ(m->targetAtAwake, hand);
    // Being disabled does not exclude a component from setup: its reference to the root is
    // resolved all the same.
    EXPECT_FALSE(body->getComponent<Mover>()->enabled());
    EXPECT_EQ(body->getComponent<Mover>()->target.get(), panel);
    // A plain name would match at any depth, so the null result here comes from the object being
    // inactive, not from the form of the query.
    EXPECT_EQ(e.scene().find("Hidden"), nullptr);
    EXPECT_NE(e.scene().findIncludingInactive("Panel/Hidden"), nullptr);

    // A second instance is independent, and one can be built below a parent.
    GameObject* holder = GameObject::create(e.scene(), "Holder");
    GameObject* second = parsed.value->instantiate(e.scene(), holder->transform());
    EXPECT_EQ(second->transform()->parent(), holder->transform());
    // The paths are resolved again for this instance, so its target is its own Hand and not that
    // of the first one.
    EXPECT_EQ(second->getComponent<Mover>()->target.get(), second->transform()->find("Body/Hand")->gameObject());
}

TEST(ObjectTemplate, BadInputGivesAClearError) {
    registerTypes();
    struct Case {
        std::string json;
        std::string error;  // the start of the expected message
    };
    // Wraps a fragment of field definitions in an otherwise valid template, so that the fragment
    // is the only thing that can be wrong.
    auto mover = [](const std::string& fields) {
        return R"({"name": "Panel", "components": [{"type": "Mover", "fields": {)" + fields + "}}]}";
    };
    // Builds one outer object with 70 more nested inside it, 71 levels against a limit of 64. The
    // second loop closes the 70 children, and the last brace closes the outer object, so the text
    // is valid JSON and fails for its depth alone.
    std::string deep = R"({"name": "n")";
    for (int i = 0; i < 70; ++i) deep += R"(, "children": [{"name": "n")";
    for (int i = 0; i < 70; ++i) deep += "}]";
    deep += "}";
    // Messages begin with the path of names known so far. A child with a missing name is thus
    // reported under its parent as "template Panel", while a root without a usable name becomes
    // "template ?". A slash in a name is refused because it separates path steps. Syntax errors
    // carry an offset instead: the cut-off text of 17 characters is reported at offset 18. The
    // count of 3000000000 is an integer but exceeds the 32-bit int maximum of 2147483647.
    const Case cases[] = {
        {R"({"name": "Panel", "components": [{"type": "Foo"}]})", "template Panel: component 'Foo': unknown type"},
        {mover(R"("speed": "fast")"), "template Panel: component 'Mover': field 'speed': number expected, got string"},
        {mover(R"("count": 2.5)"), "template Panel: component 'Mover': field 'count': integer expected, got a fractional number"},
        {mover(R"("count": 3000000000)"), "template Panel: component 'Mover': field 'count': integer out of range"},
        {mover(R"("v3": [1, 2])"), "template Panel: component 'Mover': field 'v3': array of 3 numbers expected, got array of 2"},
        {mover(R"("numbers": [1, "2"])"), "template Panel: component 'Mover': field 'numbers': element 1: integer expected, got string"},
        {mover(R"("nope": 1)"), "template Panel: component 'Mover': field 'nope': unknown field"},
        {mover(R"("target": "Body")"), "template Panel: component 'Mover': field 'target': {\"ref\": path} or null expected, got string"},
        {mover(R"("target": {"ref": "Body/Foot"})"), "template Panel: component 'Mover': field 'target': no object at path 'Body/Foot'"},
        {mover(R"("crew": [null, 1])"), "template Panel: component 'Mover': field 'crew': element 1: {\"ref\": path} or null expected, got number"},
        {mover(R"("crew": [{"ref": "Nope"}])"), "template Panel: component 'Mover': field 'crew': no object at path 'Nope'"},
        {mover(R"("on": 1)"), "template Panel: component 'Mover': field 'on': boolean expected, got number"},
        {R"({"name": "Panel", "children": [{"name": "Body", "components": [{"type": "Transform"}]}]})",
         "template Panel/Body: component 'Transform': a transform type"},
        {R"({"name": "Panel", "transform": {"type": "Mover"}})", "template Panel: transform: 'Mover' is not a registered transform type"},
        {R"({"name": "Panel", "transform": {"scale": 2}})", "template Panel: transform: array of 3 numbers expected, got number"},
        {R"({"name": "Panel", "colour": 1})", "template Panel: unknown key 'colour'"},
        {R"({"name": "Panel", "layer": 40})", "template Panel: 'layer': integer 0 to 31 expected"},
        {R"({"name": "Panel", "children": {}})", "template Panel: 'children': array expected, got object"},
        {R"({"name": "Panel", "children": [{"active": true}]})", "template Panel: 'name' is missing"},
        {R"({"name": "A/B"})", "template ?: 'name' must not contain '/'"},
        {R"({"active": true})", "template ?: 'name' is missing"},
        {"[1, 2]", "template ?: object expected, got array"},
        {R"({"name": "Panel",)", "template: JSON syntax error at offset 18"},
        {"", "template: JSON syntax error at offset"},
        {R"({"name": "Panel", "layer": 1e5555})", "template: not valid JSON: "},
        {deep, "template n/n/n"},
    };
    for (const Case& c : cases) {
        // Cut to 120 characters so that the deeply nested case does not flood the failure output.
        SCOPED_TRACE(c.json.substr(0, 120));
        auto parsed = ObjectTemplate::parse(c.json);
        EXPECT_FALSE(parsed.ok());
        // Compares only as many characters as the table gives, so entries may leave out the tail
        // of a message. If the actual message is shorter, substr returns what there is and the
        // comparison fails normally.
        EXPECT_EQ(parsed.error.substr(0, c.error.size()), c.error) << parsed.error;
    }
    // The table entry checks only how this message starts, with the path of names; the reason
    // comes after it and is checked here.
    EXPECT_THAT(ObjectTemplate::parse(deep).error, ::testing::HasSubstr("nested deeper than 64 levels"));
}

TEST(ObjectTemplate, ComponentReferenceToAnObjectWithoutThatTypeIsLoggedAndLeftUnset) {
    registerTypes();
    LogCapture log;
    Engine e;
    // The path "Empty" does exist, so parsing succeeds. Parsing verifies paths, but whether the
    // object has the wanted component is found out only when the template is instantiated.
    auto parsed = ObjectTemplate::parse(
        R"({"name": "P", "components": [{"type": "Mover", "fields": {"partner": {"ref": "Empty"}}}],
            "children": [{"name": "Empty"}]})");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    GameObject* p = parsed.value->instantiate(e.scene());
    // The failure costs only this one field: the object and its Mover are still built, with the
    // reference left empty.
    EXPECT_FALSE(p->getComponent<Mover>()->partner);
    EXPECT_TRUE(log.contains(LogLevel::Error, "template P: field 'partner': no Mover at 'Empty'"));
}

TEST(SceneInstantiate, CopiesTheTreeAndPointsInnerReferencesAtTheCopies) {
    registerTypes();
    Engine e;
    auto parsed = ObjectTemplate::parse(kGood);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    GameObject* original = parsed.value->instantiate(e.scene());
    GameObject* outside = GameObject::create(e.scene(), "Outside");
    GameObject* body = original->transform()->find("Body")->gameObject();
    // Redirects one reference to an object outside the tree. The copy then has both sorts to deal
    // with: inner references, which must move to the copied objects, and this one, which must keep
    // its target.
    body->getComponent<Mover>()->target = ObjectRef<GameObject>(outside);

    GameObject* copy = e.scene().instantiate(*original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Panel(Clone)");
    EXPECT_EQ(copy->transform()->child(0)->gameObject()->name(), "Body") << "only the root is renamed";
    EXPECT_NE(dynamic_cast<Panel*>(copy->transform()), nullptr);
    EXPECT_EQ(dynamic_cast<Panel*>(copy->transform())->size, (Vector2{300, 200}));
    EXPECT_EQ(copy->layer(), 5);

    auto* m = copy->getComponent<Mover>();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, original->getComponent<Mover>());
    // The original already holds "<hello>", and the copy feeds that text to the setter once more.
    EXPECT_EQ(m->title(), "<<hello>>") << "copied through the setter";
    EXPECT_EQ(m->numbers, (std::vector<int>{1, 2, 3}));
    GameObject* copiedHand = copy->transform()->find("Body/Hand")->gameObject();
    GameObject* copiedBody = copy->transform()->find("Body")->gameObject();
    // Compared with the copy's own Hand. A plain copy of the pointer would still name the
    // original's Hand and fail here.
    EXPECT_EQ(m->target.get(), copiedHand);
    EXPECT_EQ(m->partner.get(), copiedBody->getComponent<Mover>());
    ASSERT_EQ(m->crew.size(), 3u);
    EXPECT_EQ(m->crew[0].get(), copiedBody->getComponent<Mover>());
    EXPECT_FALSE(m->crew[1]);
    // The original refers to itself in this entry, so the copy must refer to itself as well.
    EXPECT_EQ(m->crew[2].get(), m);
    EXPECT_EQ(copiedBody->getComponent<Mover>()->target.get(), outside) << "references out of the tree stay";
    EXPECT_FALSE(copiedBody->getComponent<Mover>()->enabled());
    EXPECT_EQ(m->speedAtAwake, 2.5f);
    // Awake on the copy has to wait until references are redirected; otherwise it would see the
    // original's Hand or nothing.
    EXPECT_EQ(m->targetAtAwake, copiedHand);
    // The child's own inactive flag is copied. Transform::find reaches it because walking a path
    // does not skip inactive objects, unlike Scene::find.
    EXPECT_FALSE(copy->transform()->find("Hidden")->gameObject()->activeSelf());

    // With a parent given, the copy is placed below it and keeps the original's local position.
    GameObject* under = e.scene().instantiate(*original, outside->transform());
    EXPECT_EQ(under->transform()->parent(), outside->transform());
    EXPECT_EQ(under->transform()->localPosition(), original->transform()->localPosition());
}

TEST(ComponentRegistry, ListsTypesAndFieldsForOtherLibraries) {
    registerTypes();
    auto& registry = ComponentRegistry::instance();
    // Tests for a superset, as the registry is shared and may hold further types.
    EXPECT_THAT(registry.typeNames(), ::testing::IsSupersetOf({"Transform", "Mover", "Panel"}));
    const ComponentType* mover = registry.find("Mover");
    ASSERT_NE(mover, nullptr);
    EXPECT_FALSE(mover->isTransform());
    EXPECT_TRUE(registry.find("Panel")->isTransform());
    // A vector is described in two parts: its kind is List, and elementKind tells what the
    // elements are.
    EXPECT_EQ(mover->field("numbers")->kind, FieldKind::List);
    EXPECT_EQ(mover->field("numbers")->elementKind, FieldKind::Int);
    // Names the type a reference accepts: a component's registered name, or "GameObject" for a
    // reference to an object.
    EXPECT_EQ(mover->field("partner")->refType, "Mover");
    EXPECT_EQ(mover->field("target")->refType, "GameObject");

    // Makes a component that is attached to no object, which is enough to read and write its
    // fields.
    auto made = mover->create();
    const FieldInfo* speed = mover->field("speed");
    EXPECT_TRUE(speed->set(*made, FieldValue(4.0f)));
    EXPECT_FALSE(speed->set(*made, FieldValue(std::string("x")))) << "a value of the wrong kind is refused";
    // Still 4 after the refused string: a rejected set leaves the old value in place.
    EXPECT_EQ(*speed->get(*made).get<float>(), 4.0f);
}

}  // namespace
