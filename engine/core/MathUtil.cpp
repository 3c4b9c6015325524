// Math helpers.
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }

Color Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Clamp01(t);
  if (t == 0.0f) return a;
  if (t == 1.0f) return b;
  return glm::normalize(glm::slerp(a, b, t));
}

Quaternion AngleAxis(float degrees, const Vector3& axis) { return glm::angleAxis(glm::radians(degrees), glm::normalize(axis)); }

Quaternion Euler(const Vector3& d) {
  // Applied z first, then x, then y: q = qy * qx * qz.
  Quaternion qx = glm::angleAxis(glm::radians(d.x), Vector3(1, 0, 0));
  Quaternion qy = glm::angleAxis(glm::radians(d.y), Vector3(0, 1, 0));
  Quaternion qz = glm::angleAxis(glm::radians(d.z), Vector3(0, 0, 1));
  return qy * qx * qz;
}

float Repeat360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  // Tiny negative values round up to 360 after the addition above.
  if (r >= 360.0f || r < 0.0f) r = 0.0f;
  return r;
}

float DeltaAngle(float a, float b) {
  float d = Repeat360(b - a);
  return d > 180.0f ? d - 360.0f : d;
}

Vector3 EulerAngles(const Quaternion& qIn) {
  Quaternion q = glm::normalize(qIn);
  // Matrix of R = Ry * Rx * Rz; read x from m[2][1] = -sin(x) (row 1, column 2 in row-major terms).
  glm::mat3 m = glm::mat3_cast(q);
  // glm is column-major: m[c][r].
  float sinX = -m[2][1];
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sinX) < 0.9999999f) {
    x = std::asin(sinX);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold z into y.
    x = sinX > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Repeat360(glm::degrees(x)), Repeat360(glm::degrees(y)), Repeat360(glm::degrees(z))};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
  Vector3 f = forward / len;
  Vector3 u = up;
  if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::fabs(f.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
  Vector3 r = glm::normalize(glm::cross(u, f));
  u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine::math
