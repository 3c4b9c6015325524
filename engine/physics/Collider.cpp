// Collider: joins and leaves the physics step with its enabled state.
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

void Collider::OnEnable() { Engine::Instance().GetSystem<PhysicsSystem>().Register(*this); }

void Collider::OnDisable() {
  // Leaving drops this collider's contacts without exit calls.
  if (auto* e = Engine::TryInstance())
    if (auto* physics = e->FindSystem<PhysicsSystem>()) physics->Unregister(*this);
}

Collider::~Collider() {
  if (auto* e = Engine::TryInstance())
    if (auto* physics = e->FindSystem<PhysicsSystem>()) physics->Unregister(*this);
}

void Collider::Reflect(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center); }

}  // namespace engine
