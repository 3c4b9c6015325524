// Collider: joins and leaves the physics step with its enabled state.
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/TypeBuilder.h"

#include <cstring>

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

namespace {
// Shape ids are unique across all colliders of the process.
uint64_t lastShapeIdGiven = 0;
}  // namespace

const WorldShape* Collider::Remembered(const ShapeInputs& inputs) const {
  // Bit for bit: a NaN equals itself here, and -0 differs from 0.
  static_assert(sizeof(ShapeInputs) == 16 * sizeof(float), "compared as bits, so without padding");
  if (rememberedId_ == 0 || std::memcmp(&inputs, &rememberedInputs_, sizeof(ShapeInputs)) != 0) return nullptr;
  lastShapeId_ = rememberedId_;
  return &rememberedShape_;
}

void Collider::Remember(const ShapeInputs& inputs, const WorldShape& shape) const {
  rememberedInputs_ = inputs;
  rememberedShape_ = shape;
  rememberedId_ = ++lastShapeIdGiven;
  lastShapeId_ = rememberedId_;
}

void Collider::Reflect(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center); }

}  // namespace engine
