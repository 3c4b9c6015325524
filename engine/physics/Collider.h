// Collider: the base of trigger volumes. Its world shape follows the object's Transform
// (position, rotation, lossy scale); the physics step reports overlaps of trigger pairs.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "engine/physics/Overlap.h"

namespace engine {

class Collider : public Behaviour {
 public:
  // A trigger reports overlaps; two non-trigger colliders never do (there is no rigid-body response).
  bool isTrigger = false;
  // Offset of the shape in the object's local space.
  Vector3 center{0.0f};

  // No per-frame step of its own (see Component::HasUpdate).
  void Update() final {}
  bool HasUpdate() const final { return false; }
  void OnEnable() override;
  void OnDisable() override;
  // Leaves the physics step if still in it (a subclass whose OnDisable skipped this class's).
  ~Collider() override;

  // The shape in world space, as of now.
  virtual WorldShape ComputeWorldShape() const = 0;
  WorldBounds bounds() const { return Overlap::Bounds(ComputeWorldShape()); }
  bool Overlaps(const Collider& other) const { return Overlap::Shapes(ComputeWorldShape(), other.ComputeWorldShape()); }

  static void Reflect(TypeBuilder<Collider>& t);

 protected:
  // Bad shape data is reported once per collider, then the fallback is used quietly.
  mutable bool reportedBadShape_ = false;
};

}  // namespace engine
