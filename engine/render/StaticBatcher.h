// StaticBatcher: merges the static renderers of equal material into one world-space mesh
// each, so a furnished room draws in a handful of calls. The batches are rebuilt only when a
// static renderer comes or goes, moves, or changes its mesh or material. Flat faces longer
// than kMaxEdge are cut into a grid of smaller ones, so that light worked out at the vertices
// (what the batches get, being cheap on software GL) still shows the pool under a lamp on a
// big floor.
#pragma once

#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Material.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class MeshRenderer;

struct StaticBatch {
  Material material;
  MeshData mesh;  // world space, texture scale applied to the coordinates
  int rendererCount = 0;
};

class StaticBatcher {
 public:
  // Brings the batches up to date with these renderers (in this order); true when rebuilt.
  bool Update(const std::vector<const MeshRenderer*>& renderers);
  const std::vector<StaticBatch>& batches() const { return batches_; }
  // Grows by one with every rebuild, so a backend knows when to upload again.
  uint64_t version() const { return version_; }

  // Longest side of a flat face's grid cell, in metres, and the most pieces a side is cut into.
  static constexpr float kMaxEdge = 1.0f;
  static constexpr int kMaxCuts = 24;

  // Adds one mesh, placed by `world`, to a batch mesh. With `quadFaces` (see
  // BuiltinMeshes::HasQuadFaces) each face whose world-space sides exceed `maxEdge` becomes a
  // grid (0: never). Used by Update; public for tests.
  static void Append(MeshData& into, const MeshData& mesh, const glm::mat4& world, Vector2 uvScale, float maxEdge = 0.0f,
                     bool quadFaces = false);

 private:
  struct Entry {
    const MeshRenderer* renderer = nullptr;
    glm::mat4 world{1.0f};
    MeshKind mesh = MeshKind::Box;
    Material material;
    bool operator==(const Entry&) const = default;
  };
  static Entry EntryOf(const MeshRenderer& r);
  void Rebuild();

  std::vector<Entry> entries_;
  std::vector<StaticBatch> batches_;
  uint64_t version_ = 0;
};

}  // namespace engine
