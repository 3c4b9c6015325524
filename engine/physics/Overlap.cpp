// Overlap tests between world-space boxes and spheres.
#include "engine/physics/Overlap.h"

#include <cmath>

namespace engine {

// The loops over the three axes are unrolled: the indices become constants, which roughly halves
// the cost of a test in an optimised build. The arithmetic and its order are as written.

bool Overlap::BoxBox(const OrientedBox& a, const OrientedBox& b) {
  // Separating axis test over the 15 candidate axes: the 3 + 3 face normals and the 9 edge
  // cross products, expressed in a's frame.
  const float eps = 1e-6f;
  float r[3][3];
  float absR[3][3];
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      // The epsilon keeps near-parallel edges from producing a false separating axis.
      absR[i][j] = std::fabs(r[i][j]) + eps;
    }
  Vector3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  const Vector3& ea = a.halfExtents;
  const Vector3& eb = b.halfExtents;

#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    float ra = ea[i];
    float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::fabs(t[i]) > ra + rb) return false;
  }
#pragma GCC unroll 3
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    float rb = eb[j];
    float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(proj) > ra + rb) return false;
  }
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(proj) > ra + rb) return false;
    }
  }
  return true;
}

bool Overlap::SphereBox(const WorldSphere& s, const OrientedBox& b) {
  Vector3 d = s.center - b.center;
  float dist2 = 0.0f;
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    float along = glm::dot(d, b.axes[i]);
    float outside = std::fabs(along) - b.halfExtents[i];
    if (outside > 0.0f) dist2 += outside * outside;
  }
  return dist2 <= s.radius * s.radius;
}

bool Overlap::SphereSphere(const WorldSphere& a, const WorldSphere& b) {
  Vector3 d = a.center - b.center;
  float r = a.radius + b.radius;
  return glm::dot(d, d) <= r * r;
}

bool Overlap::Shapes(const WorldShape& a, const WorldShape& b) {
  using Kind = WorldShape::Kind;
  if (a.kind == Kind::Box && b.kind == Kind::Box) return BoxBox(a.box, b.box);
  if (a.kind == Kind::Sphere && b.kind == Kind::Sphere) return SphereSphere(a.sphere, b.sphere);
  if (a.kind == Kind::Sphere) return SphereBox(a.sphere, b.box);
  return SphereBox(b.sphere, a.box);
}

WorldBounds Overlap::Bounds(const WorldShape& shape) {
  if (shape.kind == WorldShape::Kind::Sphere) {
    Vector3 r(shape.sphere.radius);
    return {shape.sphere.center - r, shape.sphere.center + r};
  }
  const OrientedBox& b = shape.box;
  Vector3 extent(0.0f);
  for (int i = 0; i < 3; ++i) extent += glm::abs(b.axes[i]) * b.halfExtents[i];
  return {b.center - extent, b.center + extent};
}

}  // namespace engine
