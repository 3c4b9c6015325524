// Collider: joins and leaves the physics step with its enabled state.
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/TypeBuilder.h"

#include <array>
#include <bit>
#include <cstdint>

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

const WorldShape* Collider::Remembered(const ShapeInputs& inputs) const {
  // Bit for bit: a NaN equals itself here, and -0 differs from 0.
  using Bits = std::array<uint32_t, 16>;
  if (!remembered_ || std::bit_cast<Bits>(inputs) != std::bit_cast<Bits>(rememberedInputs_)) return nullptr;
  return &rememberedShape_;
}

void Collider::Remember(const ShapeInputs& inputs, const WorldShape& shape) const {
  rememberedInputs_ = inputs;
  rememberedShape_ = shape;
  remembered_ = true;
}

void Collider::Reflect(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center); }

}  // namespace engine
