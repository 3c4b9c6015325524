// The built-in meshes: sizes, counts, normals and the winding the renderer culls by.
#include "engine/render/BuiltinMeshes.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>

using engine::BuiltinMeshes;
using engine::MeshData;
using engine::MeshKind;
using engine::Vector3;

namespace {

struct MeshCase {
  MeshKind kind;
  size_t vertices;
  size_t triangles;
  Vector3 min, max;
};

constexpr int S = BuiltinMeshes::kSegments;
constexpr int R = BuiltinMeshes::kRings;

const MeshCase kCases[] = {
    {MeshKind::Box, 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {MeshKind::Plane, 4, 2, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
    {MeshKind::Quad, 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    // Rings of S + 1 vertices (the seam is doubled for the texture); the poles have one
    // triangle per segment.
    {MeshKind::Sphere, (2 * R + 1) * (S + 1), 2 * S*(2 * R) - 2 * S, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    // A side band and two caps with a centre each.
    {MeshKind::Cylinder, 2 * (S + 1) + 2 * (S + 2), 2 * S + 2 * S, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {MeshKind::Capsule, (2 * R + 2) * (S + 1), 2 * S*(2 * R + 1) - 2 * S, {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}},
};

TEST(BuiltinMeshes, CountsAndBoundsMatchTheUnitShapes) {
  for (const MeshCase& c : kCases) {
    SCOPED_TRACE(BuiltinMeshes::Name(c.kind));
    const MeshData& m = BuiltinMeshes::Get(c.kind);
    EXPECT_EQ(m.vertices.size(), c.vertices);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    EXPECT_EQ(m.indices.size() / 3, c.triangles);
    Vector3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    EXPECT_NEAR(glm::length(lo - c.min), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(hi - c.max), 0.0f, 1e-5f);
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
  }
}

TEST(BuiltinMeshes, NormalsAreUnitAndEveryTriangleFacesOutward) {
  for (const MeshCase& c : kCases) {
    SCOPED_TRACE(BuiltinMeshes::Name(c.kind));
    const MeshData& m = BuiltinMeshes::Get(c.kind);
    for (const auto& v : m.vertices) {
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      EXPECT_GE(v.uv.x, 0.0f);
      EXPECT_LE(v.uv.x, 1.0f);
    }
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const auto &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
      Vector3 face = glm::cross(b.position - a.position, d.position - a.position);
      ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << i / 3;
      // Clockwise from the front: the cross product points the way the normals do.
      Vector3 n = a.normal + b.normal + d.normal;
      EXPECT_GT(glm::dot(face, n), 0.0f) << "triangle " << i / 3 << " winds the wrong way";
      // Outward: away from the shape's centre (all these shapes are convex).
      Vector3 centre = (a.position + b.position + d.position) / 3.0f;
      if (c.kind != MeshKind::Plane && c.kind != MeshKind::Quad) {
        EXPECT_GT(glm::dot(face, centre), 0.0f);
      }
    }
  }
}

TEST(BuiltinMeshes, FlatShapesFaceTheWayTheirNamesSay) {
  for (const auto& v : BuiltinMeshes::Get(MeshKind::Plane).vertices) EXPECT_EQ(v.normal, Vector3(0, 1, 0));
  for (const auto& v : BuiltinMeshes::Get(MeshKind::Quad).vertices) EXPECT_EQ(v.normal, Vector3(0, 0, -1));
  // Round shapes: a sphere's normal points from its centre through the vertex.
  for (const auto& v : BuiltinMeshes::Get(MeshKind::Sphere).vertices)
    EXPECT_NEAR(glm::length(v.normal - v.position * 2.0f), 0.0f, 1e-4f);
}

TEST(BuiltinMeshes, NamesRoundTripAndUnknownNamesAreRefused) {
  for (const MeshCase& c : kCases) EXPECT_EQ(BuiltinMeshes::KindFromName(BuiltinMeshes::Name(c.kind)), c.kind);
  EXPECT_EQ(BuiltinMeshes::KindFromName("Cube"), MeshKind::Box);
  EXPECT_FALSE(BuiltinMeshes::KindFromName("box").has_value());
  EXPECT_FALSE(BuiltinMeshes::KindFromName("").has_value());
}

}  // namespace
