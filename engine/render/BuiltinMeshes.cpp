// BuiltinMeshes: generation of the unit box, plane, quad, sphere, cylinder and capsule.
#include "engine/render/BuiltinMeshes.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace engine {
namespace {

// Adds a flat four-corner face; the corners go clockwise seen from the front.
void AddFace(MeshData& m, const Vector3 corners[4], const Vector3& normal) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) m.vertices.push_back({corners[i], normal, uvs[i]});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// A face whose centre is at `normal * 0.5`, spanned by `right` (u) and `up` (v), seen from outside.
void AddBoxFace(MeshData& m, const Vector3& normal, const Vector3& right, const Vector3& up) {
  Vector3 c = normal * 0.5f, r = right * 0.5f, u = up * 0.5f;
  // bottom-left, top-left, top-right, bottom-right: clockwise when looking at the face.
  const Vector3 corners[4] = {c - r - u, c - r + u, c + r + u, c + r - u};
  AddFace(m, corners, normal);
}

MeshData Box() {
  MeshData m;
  // Right and up of each face as seen from outside in a left-handed world.
  AddBoxFace(m, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
  AddBoxFace(m, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
  AddBoxFace(m, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
  AddBoxFace(m, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
  AddBoxFace(m, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
  AddBoxFace(m, {0, -1, 0}, {1, 0, 0}, {0, 0, -1});
  return m;
}

MeshData Plane() {
  MeshData m;
  const Vector3 corners[4] = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
  AddFace(m, corners, {0, 1, 0});
  return m;
}

MeshData Quad() {
  MeshData m;
  const Vector3 corners[4] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  AddFace(m, corners, {0, 0, -1});
  return m;
}

// Rings of vertices around y (angle a from +z toward +x), joined into a band.
// `ring(i)` gives the centre height, radius and normal's (radial, y) parts of ring i.
struct RingShape {
  float y, radius, normalRadial, normalY, v;
};

template <typename Ring>
void AddBand(MeshData& m, int rings, Ring ring) {
  const int segs = BuiltinMeshes::kSegments;
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (int i = 0; i <= rings; ++i) {
    RingShape r = ring(i);
    for (int s = 0; s <= segs; ++s) {
      float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segs);
      Vector3 radial(std::sin(a), 0.0f, std::cos(a));
      Vector3 n = radial * r.normalRadial + Vector3(0, r.normalY, 0);
      float len = glm::length(n);
      m.vertices.push_back({radial * r.radius + Vector3(0, r.y, 0),
                            len > 0 ? n / len : Vector3(0, r.normalY, 0),
                            {static_cast<float>(s) / static_cast<float>(segs), r.v}});
    }
  }
  // Ring i lies below ring i + 1 and the angle runs toward +x, so seen from outside
  // (low, high+1, high) is clockwise.
  const uint32_t stride = segs + 1;
  for (int i = 0; i < rings; ++i)
    for (int s = 0; s < segs; ++s) {
      uint32_t a = base + i * stride + s, b = a + stride, c = b + 1, d = a + 1;
      RingShape lo = ring(i), hi = ring(i + 1);
      // Skip triangles that collapse onto a pole.
      if (hi.radius > 0.0f) {
        m.indices.insert(m.indices.end(), {a, c, b});
      }
      if (lo.radius > 0.0f) {
        m.indices.insert(m.indices.end(), {a, d, c});
      }
    }
}

// A flat disc at height y facing up (+1) or down (-1).
void AddCap(MeshData& m, float y, float radius, float facing) {
  const int segs = BuiltinMeshes::kSegments;
  auto centre = static_cast<uint32_t>(m.vertices.size());
  Vector3 n(0, facing, 0);
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int s = 0; s <= segs; ++s) {
    float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segs);
    m.vertices.push_back(
        {{std::sin(a) * radius, y, std::cos(a) * radius}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
  }
  for (int s = 0; s < segs; ++s) {
    uint32_t a = centre + 1 + s, b = a + 1;
    // Seen from above, the angle toward +x runs clockwise.
    if (facing > 0)
      m.indices.insert(m.indices.end(), {centre, a, b});
    else
      m.indices.insert(m.indices.end(), {centre, b, a});
  }
}

MeshData Sphere() {
  MeshData m;
  const int rings = BuiltinMeshes::kRings * 2;
  AddBand(m, rings, [&](int i) {
    float phi = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
    float c = std::cos(phi), s = std::sin(phi);
    if (i == 0 || i == rings) c = 0.0f;
    return RingShape{0.5f * s, 0.5f * c, c, s, static_cast<float>(i) / static_cast<float>(rings)};
  });
  return m;
}

MeshData Cylinder() {
  MeshData m;
  AddBand(m, 1, [](int i) { return RingShape{i == 0 ? -0.5f : 0.5f, 0.5f, 1.0f, 0.0f, static_cast<float>(i)}; });
  AddCap(m, 0.5f, 0.5f, 1.0f);
  AddCap(m, -0.5f, 0.5f, -1.0f);
  return m;
}

MeshData Capsule() {
  MeshData m;
  const float radius = 0.25f, half = 0.25f;  // straight part from -0.25 to 0.25
  const int rings = BuiltinMeshes::kRings;
  // Lower half sphere, the straight band, upper half sphere, as one band of 2 * rings + 1 steps.
  const int total = rings * 2 + 1;
  AddBand(m, total, [&](int i) {
    float phi;
    float centreY;
    if (i <= rings) {
      phi = -glm::half_pi<float>() + glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
      centreY = -half;
    } else {
      phi = glm::half_pi<float>() * static_cast<float>(i - rings - 1) / static_cast<float>(rings);
      centreY = half;
    }
    float c = std::cos(phi), s = std::sin(phi);
    if (i == 0 || i == total) c = 0.0f;
    float y = centreY + radius * s;
    return RingShape{y, radius * c, c, s, y + 0.5f};
  });
  return m;
}

}  // namespace

MeshData BuiltinMeshes::Generate(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box: return Box();
    case MeshKind::Plane: return Plane();
    case MeshKind::Quad: return Quad();
    case MeshKind::Sphere: return Sphere();
    case MeshKind::Cylinder: return Cylinder();
    case MeshKind::Capsule: return Capsule();
  }
  return Box();
}

std::optional<MeshKind> BuiltinMeshes::KindFromName(std::string_view name) {
  if (name == "Box" || name == "Cube") return MeshKind::Box;
  if (name == "Plane") return MeshKind::Plane;
  if (name == "Quad") return MeshKind::Quad;
  if (name == "Sphere") return MeshKind::Sphere;
  if (name == "Cylinder") return MeshKind::Cylinder;
  if (name == "Capsule") return MeshKind::Capsule;
  return std::nullopt;
}

const char* BuiltinMeshes::Name(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box: return "Box";
    case MeshKind::Plane: return "Plane";
    case MeshKind::Quad: return "Quad";
    case MeshKind::Sphere: return "Sphere";
    case MeshKind::Cylinder: return "Cylinder";
    case MeshKind::Capsule: return "Capsule";
  }
  return "Box";
}

const MeshData& BuiltinMeshes::Get(MeshKind kind) {
  static const std::array<MeshData, kMeshKindCount> all = [] {
    std::array<MeshData, kMeshKindCount> a;
    for (int i = 0; i < kMeshKindCount; ++i) a[i] = Generate(static_cast<MeshKind>(i));
    return a;
  }();
  return all[static_cast<int>(kind)];
}

const Bounds& BuiltinMeshes::LocalBounds(MeshKind kind) {
  static const std::array<Bounds, kMeshKindCount> all = [] {
    std::array<Bounds, kMeshKindCount> a;
    for (int i = 0; i < kMeshKindCount; ++i)
      for (const MeshVertex& v : Get(static_cast<MeshKind>(i)).vertices) a[i].Add(v.position);
    return a;
  }();
  return all[static_cast<int>(kind)];
}

}  // namespace engine
