#pragma once

namespace engine {

// Makes the physics components known to templates and addComponent by name (once).
void registerPhysicsTypes();

}  // namespace engine
