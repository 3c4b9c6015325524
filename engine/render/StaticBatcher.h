// StaticBatcher: merges the static renderers of equal material into one world-space mesh
// each, so a furnished room draws in a handful of calls. The batches are rebuilt only when a
// static renderer comes or goes, moves, or changes its mesh or material. Flat faces longer
// than kMaxEdge are cut into a grid of smaller ones, so that light worked out at the vertices
// (what the batches get, being cheap on software GL) still shows the pool under a lamp on a
// big floor. Inside a batch the renderers are kept together by where they stand, in chunks of a
// few metres with a box each, so that a camera draws only the chunks in its view.
#pragma once

#include "engine/render/BuiltinMeshes.h"
#include "engine/render/Frustum.h"
#include "engine/render/Material.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class MeshRenderer;

// The renderers of one batch whose centres share a cell of kChunkSize metres: a run of the
// batch's indices and the vertices they use, one after the other.
struct StaticChunk {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  Bounds bounds;  // of its vertices, in world space
};

struct StaticBatch {
  Material material;
  MeshData mesh;  // world space, texture scale applied to the coordinates
  int rendererCount = 0;
  std::vector<StaticChunk> chunks;  // together they hold the whole mesh, in order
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
  // The side of the cells the renderers are gathered in, in metres.
  static constexpr float kChunkSize = 3.0f;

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
