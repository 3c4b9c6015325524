// Bounds and Frustum: axis-aligned boxes around what is drawn, and the six planes of a camera's
// view volume, so that a frame skips the meshes that lie wholly outside the view.
//
// The test is conservative: a box that touches the view volume, or that cannot be judged (a
// non-finite corner from a degenerate transform), counts as visible. A box is dropped only when
// all of it lies outside one of the planes, so a floor much larger than the view, or a box the
// camera stands inside, is always kept.
#pragma once

#include "engine/core/MathUtil.h"

#include <glm/mat4x4.hpp>

#include <array>
#include <limits>

namespace engine {

struct Bounds {
  // Empty until a point is added: min above max.
  Vector3 min{std::numeric_limits<float>::infinity()};
  Vector3 max{-std::numeric_limits<float>::infinity()};

  [[nodiscard]] bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  [[nodiscard]] Vector3 centre() const { return (min + max) * 0.5f; }
  bool operator==(const Bounds&) const = default;
  void Add(const Vector3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Add(const Bounds& b) {
    if (b.empty()) return;
    Add(b.min);
    Add(b.max);
  }
  // The box around this one placed by `world` (an affine map): exact for the box's corners.
  [[nodiscard]] Bounds Transformed(const glm::mat4& world) const;
  // Whether the ball reaches the box (touching counts).
  [[nodiscard]] bool ReachedBy(const Vector3& centre, float radius) const;
  // Distance from `p` to the nearest point of the box; 0 inside it.
  [[nodiscard]] float DistanceTo(const Vector3& p) const;
};

class Frustum {
 public:
  // Everything passes.
  Frustum() = default;
  // The planes of a GL view-projection matrix (clip depth -1..1).
  static Frustum FromViewProjection(const glm::mat4& viewProjection);
  // False only for a box that lies wholly outside one plane; an empty box is never in view.
  [[nodiscard]] bool Intersects(const Bounds& box) const;
  bool operator==(const Frustum&) const = default;

 private:
  // Each plane as (normal, offset), inside where dot(normal, p) + offset >= 0.
  std::array<glm::vec4, 6> planes_{};
  bool everything_ = true;
};

}  // namespace engine
