// Overlap: the world-space shapes of trigger volumes and the tests between them (oriented box
// against oriented box by separating axes, sphere against box, sphere against sphere).
#pragma once

#include "engine/core/MathUtil.h"

#include <glm/mat3x3.hpp>

namespace engine {

// A box in world space: its centre, three unit axes (the columns of `axes`) and half sizes.
struct OrientedBox {
  Vector3 center{0.0f};
  glm::mat3 axes{1.0f};
  Vector3 halfExtents{0.5f};
};

struct WorldSphere {
  Vector3 center{0.0f};
  float radius = 0.5f;
};

// One collider's shape for a physics step.
struct WorldShape {
  enum class Kind { Box, Sphere };
  Kind kind = Kind::Box;
  OrientedBox box;
  WorldSphere sphere;
};

// Axis-aligned bounds, used by the broad phase.
struct WorldBounds {
  Vector3 min{0.0f};
  Vector3 max{0.0f};
  bool Intersects(const WorldBounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z && o.min.z <= max.z;
  }
};

// Touching shapes count as overlapping.
class Overlap {
 public:
  static bool BoxBox(const OrientedBox& a, const OrientedBox& b);
  static bool SphereBox(const WorldSphere& s, const OrientedBox& b);
  static bool SphereSphere(const WorldSphere& a, const WorldSphere& b);
  static bool Shapes(const WorldShape& a, const WorldShape& b);
  static WorldBounds Bounds(const WorldShape& shape);
};

}  // namespace engine
