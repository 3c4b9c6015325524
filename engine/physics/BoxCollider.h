// BoxCollider: a box trigger volume of `size`, centred at `center` in the object's local space.
#pragma once

#include "engine/core/ReflectFwd.h"
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vector3 size{1.0f};

  WorldShape ComputeWorldShape() const override;
  // The eight world-space corners (also used to build navigation meshes from boxes).
  void WorldCorners(Vector3 (&corners)[8]) const;

  static void Reflect(TypeBuilder<BoxCollider>& t);
};

}  // namespace engine
