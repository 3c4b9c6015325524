// BoxCollider: the oriented world box of a local box.
#include "engine/physics/BoxCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeBuilder.h"

#include <cmath>

namespace engine {

// Describes the box in two ways: as centre, axes and half extents for overlap tests, and as eight
// corners for navigation bakes. The first is cached only without a parent, since a moving parent
// changes the world shape but not the local fields being compared.
WorldShape BoxCollider::ComputeWorldShape() const {
  const Transform& t = transform();
  const bool root = t.parent() == nullptr;
  if (root)
    if (const WorldShape* remembered = Remembered(t, &size.x, 3)) return *remembered;
  Vector3 s = size;
  if ((s.x < 0.0f || s.y < 0.0f || s.z < 0.0f) && !reportedBadShape_) {
    reportedBadShape_ = true;
    Log::Warning("BoxCollider on '{}': field size ({}, {}, {}) has a negative component; using its absolute value",
                 gameObject().path(), s.x, s.y, s.z);
  }
  Vector3 scale = t.lossyScale();
  Quaternion rotation = t.rotation();
  WorldShape shape;
  shape.kind = WorldShape::Kind::Box;
  shape.box.center = t.TransformPoint(center);
  shape.box.axes = glm::mat3_cast(rotation);
  // Size (2, -1, 4) under scale (1, 3, 0.5) gives (2, 3, 2) after abs, so half extents of (1, 1.5,
  // 1).
  shape.box.halfExtents = glm::abs(s * scale) * 0.5f;
  if (root)
    Remember(t, &size.x, 3, shape);
  else
    NotRemembered();
  return shape;
}

void BoxCollider::WorldCorners(Vector3 (&corners)[8]) const {
  const Transform& t = transform();
  for (int i = 0; i < 8; ++i) {
    Vector3 local = center + Vector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f) * size;
    corners[i] = t.TransformPoint(local);
  }
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size); }

}  // namespace engine
