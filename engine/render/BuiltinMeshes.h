// BuiltinMeshes: the unit meshes every MeshRenderer draws, generated once at start-up.
// All are centred on the origin and fit the unit cube: Box 1x1x1; Plane 1x1 in xz facing +y;
// Quad 1x1 in xy facing -z; Sphere diameter 1; Cylinder diameter 1, height 1 along y;
// Capsule diameter 0.5, height 1 along y (the 1:2 proportion of a standing figure).
// Triangles wind clockwise seen from their front: cross(b - a, c - a) points out of the face.
#pragma once

#include "engine/core/MathUtil.h"
#include "engine/render/Frustum.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class MeshKind { Box, Plane, Cylinder, Sphere, Capsule, Quad };
inline constexpr int kMeshKindCount = 6;

struct MeshVertex {
  Vector3 position{0.0f};
  Vector3 normal{0.0f, 1.0f, 0.0f};
  Vector2 uv{0.0f};
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

class BuiltinMeshes {
 public:
  // Segments around the round meshes; rings per half sphere.
  static constexpr int kSegments = 24;
  static constexpr int kRings = 8;

  static MeshData Generate(MeshKind kind);
  // "Box", "Plane", ...; "Cube" is accepted for Box. nullopt for an unknown name.
  [[nodiscard]] static std::optional<MeshKind> KindFromName(std::string_view name);
  static const char* Name(MeshKind kind);
  // Box, Plane and Quad are made of flat four-corner faces: vertices 4f..4f+3 (bottom left,
  // top left, top right, bottom right seen from the front) and indices 6f..6f+5.
  [[nodiscard]] static bool HasQuadFaces(MeshKind kind) {
    return kind == MeshKind::Box || kind == MeshKind::Plane || kind == MeshKind::Quad;
  }
  // Every mesh, generated on first use and kept.
  [[nodiscard]] static const MeshData& Get(MeshKind kind);
  // The box around a mesh's vertices (flat for the plane and the quad).
  [[nodiscard]] static const Bounds& LocalBounds(MeshKind kind);
};

}  // namespace engine
