// Registers the physics module's component types with the type registry.
#include "engine/physics/PhysicsTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

void RegisterPhysicsTypes() {
  auto& registry = TypeRegistry::Get();
  registry.Register<Collider, Behaviour>("Collider");
  registry.Register<BoxCollider, Collider>("BoxCollider");
  registry.Register<SphereCollider, Collider>("SphereCollider");
}

}  // namespace engine
