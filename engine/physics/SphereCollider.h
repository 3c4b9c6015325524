// SphereCollider: a sphere trigger volume of `radius` around `center` in the object's local space.
#pragma once

#include "engine/core/ReflectFwd.h"
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  // The radius scales with the largest axis of the lossy scale.
  WorldShape ComputeWorldShape() const override;

  static void Reflect(TypeBuilder<SphereCollider>& t);
};

}  // namespace engine
