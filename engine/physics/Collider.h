// Collider: the base of trigger volumes. Its world shape follows the object's Transform
// (position, rotation, lossy scale); the physics step reports overlaps of trigger pairs.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/ReflectFwd.h"
#include "engine/physics/Overlap.h"

#include <cstdint>

namespace engine {

class Transform;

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
  // Names the shape the last ComputeWorldShape gave when it was a remembered one, or one it then
  // remembered: two calls that report the same number gave the same shape. 0 when the last one
  // was not remembered (an object with a parent), or before any.
  [[nodiscard]] uint64_t lastShapeId() const { return lastShapeId_; }
  WorldBounds bounds() const { return Overlap::Bounds(ComputeWorldShape()); }
  bool Overlaps(const Collider& other) const { return Overlap::Shapes(ComputeWorldShape(), other.ComputeWorldShape()); }

  static void Reflect(TypeBuilder<Collider>& t);

 protected:
  // What the world shape of a collider on an object without a parent is made from: the
  // transform's local placement, `center`, and the subclass's size fields (`extent`, up to three
  // floats in a row).
  struct ShapeInputs {
    Vector3 position, scale, center, extent;  // extent: the box's size, or the sphere's radius in x
    Quaternion rotation;
  };
  // The shape made last time from inputs equal bit for bit to these, or null. Compared where they
  // stand rather than gathered first: reading back a copy just written costs more than the test.
  [[nodiscard]] const WorldShape* Remembered(const Transform& t, const float* extent, int extentCount) const;
  void Remember(const Transform& t, const float* extent, int extentCount, const WorldShape& shape) const;
  // A shape computed without being remembered.
  void NotRemembered() const { lastShapeId_ = 0; }

  // Bad shape data is reported once per collider, then the fallback is used quietly.
  mutable bool reportedBadShape_ = false;

 private:
  mutable ShapeInputs rememberedInputs_{};
  mutable WorldShape rememberedShape_{};
  mutable uint64_t rememberedId_ = 0;  // 0 while nothing is remembered
  mutable uint64_t lastShapeId_ = 0;
};

}  // namespace engine
