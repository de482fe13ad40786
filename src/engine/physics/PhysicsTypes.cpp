#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/PolygonCollider2D.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void registerPhysicsTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::instance();
    // Templates give the outline's first path; scripts reach every path.
    r.add<PolygonCollider2D>("PolygonCollider2D")
        .field("points", &PolygonCollider2D::points, &PolygonCollider2D::setPoints)
        .field("offset", &PolygonCollider2D::offset, &PolygonCollider2D::setOffset);
}

}  // namespace engine
