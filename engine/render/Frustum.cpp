// Bounds and Frustum: box placement, the planes of a view-projection matrix and the box test.
#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {
namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A tenth of a millimetre: a box within it of a plane is kept, whatever the rounding.
constexpr float kSlack = 1e-4f;

}  // namespace

Bounds Bounds::Transformed(const glm::mat4& world) const {
  if (empty()) return {};
  const Vector3 c = centre(), e = (max - min) * 0.5f;
  const Vector3 placed = Vector3(world * glm::vec4(c, 1.0f));
  // Each world axis reaches as far as the box's half sizes along the map's rows allow.
  const glm::mat3 linear(world);
  Vector3 reach(0.0f);
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 3; ++k) reach[axis] += std::fabs(linear[k][axis]) * e[k];
  Bounds out;
  out.min = placed - reach;
  out.max = placed + reach;
  return out;
}

bool Bounds::ReachedBy(const Vector3& centre, float radius) const {
  if (empty()) return false;
  if (!Finite(min) || !Finite(max) || !Finite(centre) || !std::isfinite(radius)) return true;
  return DistanceTo(centre) <= radius;
}

float Bounds::DistanceTo(const Vector3& p) const {
  const Vector3 nearest = glm::clamp(p, min, max);
  return glm::length(p - nearest);
}

Frustum Frustum::FromViewProjection(const glm::mat4& m) {
  Frustum f;
  // The rows of the matrix (glm is column-major: m[column][row]).
  glm::vec4 row[4];
  for (int r = 0; r < 4; ++r) row[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
  // -w <= x, y, z <= w in clip space: left, right, bottom, top, near, far.
  const glm::vec4 planes[6] = {row[3] + row[0], row[3] - row[0], row[3] + row[1],
                               row[3] - row[1], row[3] + row[2], row[3] - row[2]};
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(Vector3(planes[i]));
    if (!std::isfinite(len) || len <= 0.0f || !std::isfinite(planes[i].w)) return Frustum{};
    f.planes_[i] = planes[i] / len;
  }
  f.everything_ = false;
  return f;
}

bool Frustum::Intersects(const Bounds& box) const {
  if (box.empty()) return false;
  if (everything_ || !Finite(box.min) || !Finite(box.max)) return true;
  const Vector3 c = box.centre(), e = (box.max - box.min) * 0.5f;
  for (const glm::vec4& p : planes_) {
    const Vector3 n(p);
    // The box's corner furthest along the plane's normal.
    const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    if (glm::dot(n, c) + p.w + reach < -kSlack) return false;
  }
  return true;
}

}  // namespace engine
