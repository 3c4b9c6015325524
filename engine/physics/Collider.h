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

  // The shape in world space, as of now. On an object without a parent whose placement and shape
  // fields are, bit for bit, as at the last computation, the last shape is given again (the same
  // arithmetic on the same values): the physics step asks every step, and most volumes stand still.
  virtual WorldShape ComputeWorldShape() const = 0;
  WorldBounds bounds() const { return Overlap::Bounds(ComputeWorldShape()); }
  bool Overlaps(const Collider& other) const { return Overlap::Shapes(ComputeWorldShape(), other.ComputeWorldShape()); }

  static void Reflect(TypeBuilder<Collider>& t);

 protected:
  // What the world shape of a collider on an object without a parent is made from.
  struct ShapeInputs {
    Vector3 position, scale, center, extent;  // extent: the box's size, or the sphere's radius in x
    Quaternion rotation;
  };
  // The shape made last time from inputs equal bit for bit to these, or null.
  [[nodiscard]] const WorldShape* Remembered(const ShapeInputs& inputs) const;
  void Remember(const ShapeInputs& inputs, const WorldShape& shape) const;

  // Bad shape data is reported once per collider, then the fallback is used quietly.
  mutable bool reportedBadShape_ = false;

 private:
  mutable ShapeInputs rememberedInputs_{};
  mutable WorldShape rememberedShape_{};
  mutable bool remembered_ = false;
};

}  // namespace engine
