// Collider: joins and leaves the physics step with its enabled state.
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/TypeBuilder.h"

#include <bit>
#include <cstdint>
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

const WorldShape* Collider::Remembered(const Transform& t, const float* extent, int extentCount) const {
  // Bit for bit: a NaN equals itself here, and -0 differs from 0.
  const ShapeInputs& r = rememberedInputs_;
  const auto same = [](const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; };
  if (rememberedId_ == 0 || !same(&t.localPosition, &r.position, sizeof(Vector3)) ||
      !same(&t.localRotation, &r.rotation, sizeof(Quaternion)) || !same(&t.localScale, &r.scale, sizeof(Vector3)) ||
      !same(&center, &r.center, sizeof(Vector3)))
    return nullptr;
  for (int i = 0; i < extentCount; ++i)
    if (std::bit_cast<uint32_t>(extent[i]) != std::bit_cast<uint32_t>(r.extent[i])) return nullptr;
  lastShapeId_ = rememberedId_;
  return &rememberedShape_;
}

void Collider::Remember(const Transform& t, const float* extent, int extentCount, const WorldShape& shape) const {
  ShapeInputs& r = rememberedInputs_;
  r = {t.localPosition, t.localScale, center, Vector3(0.0f), t.localRotation};
  std::memcpy(&r.extent, extent, sizeof(float) * static_cast<size_t>(extentCount));
  rememberedShape_ = shape;
  rememberedId_ = ++lastShapeIdGiven;
  lastShapeId_ = rememberedId_;
}

void Collider::Reflect(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center); }

}  // namespace engine
