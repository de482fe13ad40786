// Engine.Physics: the queries, gravity and the layer collision switches of the running engine's
// world. A query returns whether it hit and the hit (nil when it did not).
#include "engine/base/PhysicsSettings.h"
#include "engine/lua/ClassBinder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bindings/FiniteArguments.h"
#include "engine/physics/bindings/PhysicsBindings.h"

#include <optional>
#include <tuple>

namespace engine {

using physicsbindings::finite;

namespace {

// Empty types that tell ClassBinder's two tables apart; neither has instances in scripts.
struct PhysicsStatics {};
struct QueryTriggerNames {};

// Asks for the current world on each call instead of keeping a pointer, so a script that runs
// without an engine gets an error, not a stale world.
PhysicsWorld& world() {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) throw std::runtime_error("no engine is running");
    return *w;
}

// A missing distance means the longest query the world allows. A given one is refused only when it
// is NaN, so infinity passes here although finite() would reject it.
float maxDistance(std::optional<float> d) {
    return d ? physicsbindings::distance(*d) : PhysicsWorld::kMaxQueryDistance;
}

// A missing value counts as 0, UseGlobal. The range is checked before the cast because 3 would
// give an enum value that stands for none of the three choices; it raises "no query trigger
// interaction 3" instead.
QueryTriggerInteraction triggers(std::optional<int> value) {
    const int v = value.value_or(0);
    if (v < 0 || v > 2) throw std::invalid_argument("no query trigger interaction " + std::to_string(v));
    return static_cast<QueryTriggerInteraction>(v);
}

// Returns the number unchanged so that the check can sit inside an argument list; 32 raises "no
// layer 32 (0 to 31)".
int layer(int value) {
    if (!PhysicsSettings::valid(value)) throw std::invalid_argument("no layer " + std::to_string(value) + " (0 to 31)");
    return value;
}

// On a miss the script gets false and nil. The record is left out then, because its fields
// describe no hit.
std::tuple<bool, std::optional<RaycastHit>> answer(bool hit, const RaycastHit& h) {
    return {hit, hit ? std::optional<RaycastHit>(h) : std::nullopt};
}

}  // namespace

// Defined in CollisionLua.cpp and ColliderLua.cpp and called only below, so they are declared here
// and not in the header. A changed signature has to be changed here as well, or linking fails.
void registerContactRecords(LuaState& lua);
void registerColliderBase(LuaState& lua);

void registerPhysicsCore(LuaState& lua) {
    registerColliderBase(lua);
    registerContactRecords(lua);
    ClassBinder<QueryTriggerNames>(lua, "QueryTriggerInteraction", "Engine")
        .constant("UseGlobal", static_cast<int>(QueryTriggerInteraction::UseGlobal))
        .constant("Ignore", static_cast<int>(QueryTriggerInteraction::Ignore))
        .constant("Collide", static_cast<int>(QueryTriggerInteraction::Collide));

    // gravity, queriesHitTriggers and the queries go through world() and fail when no engine is
    // running. The two layer functions use PhysicsSettings instead and work without a world.
    ClassBinder<PhysicsStatics>(lua, "Physics", "Engine")
        .constant("AllLayers", PhysicsWorld::kAllLayers)
        .staticProperty("gravity", [] { return world().gravity(); }, [](Vector3 g) { world().setGravity(finite(g)); })
        .staticProperty("queriesHitTriggers", [] { return world().queriesHitTriggers(); },
                        [](bool hit) { world().setQueriesHitTriggers(hit); })
        .staticFunction("raycast", [](Vector3 origin, Vector3 direction, std::optional<float> distance,
                                      std::optional<int> layerMask, std::optional<int> interaction) {
            RaycastHit hit;
            // The arguments are checked before raycast starts, so it runs with finite vectors or
            // not at all. C++ leaves the order of these checks open: with two bad arguments either
            // may be the one reported. A mask left out means all layers.
            bool found = world().raycast(finite(origin), finite(direction), hit, maxDistance(distance),
                                         layerMask.value_or(PhysicsWorld::kAllLayers), triggers(interaction));
            return answer(found, hit);
        }, {"origin", "direction", "maxDistance", "layerMask", "queryTriggerInteraction"})
        .staticFunction("raycastAll", [](Vector3 origin, Vector3 direction, std::optional<float> distance,
                                         std::optional<int> layerMask, std::optional<int> interaction) {
            // The result is handed over as it comes, without the found flag that raycast and
            // sphereCast put in front.
            return world().raycastAll(finite(origin), finite(direction), maxDistance(distance),
                                      layerMask.value_or(PhysicsWorld::kAllLayers), triggers(interaction));
        }, {"origin", "direction", "maxDistance", "layerMask", "queryTriggerInteraction"})
        .staticFunction("sphereCast", [](Vector3 origin, float radius, Vector3 direction, std::optional<float> distance,
                                         std::optional<int> layerMask, std::optional<int> interaction) {
            RaycastHit hit;
            // The radius must be finite, while the distance may be infinite: a ball can be swept
            // through the whole world but cannot itself be endless.
            bool found = world().sphereCast(finite(origin), finite(radius), finite(direction), hit, maxDistance(distance),
                                            layerMask.value_or(PhysicsWorld::kAllLayers), triggers(interaction));
            return answer(found, hit);
        }, {"origin", "radius", "direction", "maxDistance", "layerMask", "queryTriggerInteraction"})
        .staticFunction("overlapSphere", [](Vector3 center, float radius, std::optional<int> layerMask,
                                            std::optional<int> interaction) {
            // An overlap test has no length, so there is no distance to default and both numbers
            // must be finite.
            return world().overlapSphere(finite(center), finite(radius), layerMask.value_or(PhysicsWorld::kAllLayers),
                                         triggers(interaction));
        }, {"center", "radius", "layerMask", "queryTriggerInteraction"})
        .staticFunction("overlapBox", [](Vector3 center, Vector3 halfExtents, std::optional<Quaternion> orientation,
                                         std::optional<int> layerMask, std::optional<int> interaction) {
            // A missing orientation is replaced by a default Quaternion before the check, so both
            // cases take the same path.
            return world().overlapBox(finite(center), finite(halfExtents), finite(orientation.value_or(Quaternion{})),
                                      layerMask.value_or(PhysicsWorld::kAllLayers), triggers(interaction));
        }, {"center", "halfExtents", "orientation", "layerMask", "queryTriggerInteraction"})
        .staticFunction("ignoreLayerCollision", [](int layer1, int layer2, std::optional<bool> ignore) {
            // Leaving out the third argument means true: ignoreLayerCollision(3, 5) sets the
            // switch, and ignoreLayerCollision(3, 5, false) clears it. Both layers are checked
            // before the settings change.
            PhysicsSettings::instance().ignoreLayerCollision(layer(layer1), layer(layer2), ignore.value_or(true));
        }, {"layer1", "layer2", "ignore"})
        .staticFunction("getIgnoreLayerCollision", [](int layer1, int layer2) {
            return PhysicsSettings::instance().getIgnoreLayerCollision(layer(layer1), layer(layer2));
        }, {"layer1", "layer2"});
}

}  // namespace engine
