// SphereCollider: the world sphere of a local sphere.
#include "engine/physics/SphereCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

WorldShape SphereCollider::ComputeWorldShape() const {
  const Transform& t = transform();
  const bool root = t.parent() == nullptr;
  // Only a collider without a parent looks up a remembered shape: a child's world shape also
  // follows its ancestors' transforms, which this lookup is not given.
  if (root)
    if (const WorldShape* remembered = Remembered(t, &radius, 1)) return *remembered;
  float r = radius;
  // The negated comparison also catches NaN, which fails every comparison. A radius of -2 is used
  // as 2 and NaN as 0; the field itself keeps its value.
  if (!(r >= 0.0f)) {
    if (!reportedBadShape_) {
      reportedBadShape_ = true;
      Log::Warning("SphereCollider on '{}': field radius {} is not a size; using {}", gameObject().path(), r,
                   std::isnan(r) ? 0.0f : std::fabs(r));
    }
    r = std::isnan(r) ? 0.0f : std::fabs(r);
  }
  // Absolute values let a mirrored axis count by its size: radius 0.5 under scale (1, -3, 2) gives
  // 1.5.
  Vector3 scale = glm::abs(t.lossyScale());
  WorldShape shape;
  shape.kind = WorldShape::Kind::Sphere;
  shape.sphere.center = t.TransformPoint(center);
  shape.sphere.radius = r * std::max({scale.x, scale.y, scale.z});
  if (root)
    Remember(t, &radius, 1, shape);
  else
    NotRemembered();
  return shape;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) { t.Field("radius", &SphereCollider::radius); }

}  // namespace engine
