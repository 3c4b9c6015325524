// The registration of the physics module's component types.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace engine
