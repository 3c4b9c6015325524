// StaticBatcher: change detection and the merge of static renderers by material.
#include "engine/render/StaticBatcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

#include <glm/mat3x3.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {

// Turns the static renderers into merged world-space meshes. Update takes an Entry of each
// renderer and compares it with the stored one; on a difference it replaces them all and runs
// Rebuild, which groups the entries by material, then by grid cell, and has Append write their
// vertices and indices. The entries of a cell are appended back to back, which is what lets a
// chunk be a single range of the batch. During Rebuild the cells point into entries_, so that
// vector must not change until it is done.
Material Material::Of(const MeshRenderer& r) { return Material{r.color, r.ResolvedTexture(), r.emissive, r.textureScale}; }

StaticBatcher::Entry StaticBatcher::EntryOf(const MeshRenderer& r) {
  return Entry{&r, r.transform().localToWorldMatrix(), r.ResolvedMesh(), Material::Of(r)};
}

bool StaticBatcher::Update(const std::vector<const MeshRenderer*>& renderers) {
  // Entries are compared position by position, so the same renderers in another order also count
  // as a change.
  bool changed = renderers.size() != entries_.size();
  if (!changed)
    for (size_t i = 0; i < renderers.size(); ++i)
      if (!(EntryOf(*renderers[i]) == entries_[i])) {
        changed = true;
        break;
      }
  if (!changed) return false;
  entries_.clear();
  entries_.reserve(renderers.size());
  for (const MeshRenderer* r : renderers) entries_.push_back(EntryOf(*r));
  Rebuild();
  return true;
}

void StaticBatcher::Rebuild() {
  batches_.clear();
  // Per batch, its cells in the order they first appear, each with its renderers in order.
  using CellKey = std::array<int, 3>;
  struct Cell {
    CellKey key;
    std::vector<const Entry*> entries;
  };
  // Runs parallel to batches_: cells[b] belongs to batches_[b], so both must grow together.
  std::vector<std::vector<Cell>> cells;
  for (const Entry& e : entries_) {
    size_t b = 0;
    while (b < batches_.size() && !(batches_[b].material == e.material)) ++b;
    if (b == batches_.size()) {
      batches_.push_back(StaticBatch{e.material, {}, 0, {}});
      cells.emplace_back();
    }
    const Vector3 centre = BuiltinMeshes::LocalBounds(e.mesh).Transformed(e.world).centre();
    // Real cells stay within a million either way, so this key can't collide with one of them.
    CellKey key{std::numeric_limits<int>::min(), 0, 0};  // where a broken transform puts it
    if (std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z)) {
      // The clamp keeps the later cast to int in range. floor rounds down on both sides of zero: a
      // centre at x 7.5 gives 2.5 and cell 2, one at -0.5 gives cell -1, where a plain cast would
      // give 0 and make that cell twice as wide.
      const Vector3 cell = glm::floor(glm::clamp(centre / kChunkSize, Vector3(-1e6f), Vector3(1e6f)));
      key = {static_cast<int>(cell.x), static_cast<int>(cell.y), static_cast<int>(cell.z)};
    }
    std::vector<Cell>& batchCells = cells[b];
    auto it = std::find_if(batchCells.begin(), batchCells.end(), [&](const Cell& c) { return c.key == key; });
    if (it == batchCells.end()) it = batchCells.insert(batchCells.end(), Cell{key, {}});
    it->entries.push_back(&e);
  }
  for (size_t b = 0; b < batches_.size(); ++b) {
    StaticBatch& batch = batches_[b];
    for (const Cell& cell : cells[b]) {
      StaticChunk chunk;
      chunk.firstIndex = static_cast<uint32_t>(batch.mesh.indices.size());
      chunk.firstVertex = static_cast<uint32_t>(batch.mesh.vertices.size());
      for (const Entry* e : cell.entries) {
        Append(batch.mesh, BuiltinMeshes::Get(e->mesh), e->world, e->material.textureScale, kMaxEdge,
               BuiltinMeshes::HasQuadFaces(e->mesh));
        ++batch.rendererCount;
      }
      // Cutting faces makes the number of vertices vary, so the counts are taken from how far the
      // batch mesh has grown.
      chunk.indexCount = static_cast<uint32_t>(batch.mesh.indices.size()) - chunk.firstIndex;
      chunk.vertexCount = static_cast<uint32_t>(batch.mesh.vertices.size()) - chunk.firstVertex;
      for (uint32_t v = chunk.firstVertex; v < chunk.firstVertex + chunk.vertexCount; ++v)
        chunk.bounds.Add(batch.mesh.vertices[v].position);
      // A cell that yielded no triangles gets no chunk, so there is no empty draw.
      if (chunk.indexCount > 0) batch.chunks.push_back(chunk);
    }
  }
  ++version_;
}

void StaticBatcher::Append(MeshData& into, const MeshData& mesh, const glm::mat4& world, Vector2 uvScale, float maxEdge,
                           bool quadFaces) {
  glm::mat3 linear(world);
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  bool mirrored = glm::determinant(linear) < 0.0f;
  auto place = [&](const MeshVertex& v) {
    Vector3 n = normalMatrix * v.normal;
    float len = glm::length(n);
    // The normal matrix changes lengths, so the normal is scaled back to 1. A length of 0 or NaN
    // keeps the mesh's own normal instead of dividing by it.
    return MeshVertex{Vector3(world * glm::vec4(v.position, 1.0f)), len > 0.0f ? n / len : v.normal, v.uv * uvScale};
  };
  auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
    // A mirror turns the winding around; swapping two corners turns it back.
    if (mirrored)
      into.indices.insert(into.indices.end(), {a, c, b});
    else
      into.indices.insert(into.indices.end(), {a, b, c});
  };
  // Pieces needed along one side: 2.5 m with maxEdge 1 gives 3, and 30 m stops at 24. The small
  // subtraction keeps a side of 2.00005 m, long only by rounding, at 2 pieces.
  auto cuts = [&](float length) {
    if (maxEdge <= 0.0f || !std::isfinite(length)) return 1;
    return std::clamp(static_cast<int>(std::ceil(length / maxEdge - 1e-4f)), 1, kMaxCuts);
  };

  // This path makes its own indices and never reads those of the mesh; a vertex count that isn't a
  // multiple of 4 falls through to the plain copy below.
  if (quadFaces && mesh.vertices.size() % 4 == 0) {
    // Each face: corners 0 bottom left, 1 top left, 2 top right, 3 bottom right; placed by an
    // affine map it stays a parallelogram, so the grid is exact.
    for (size_t f = 0; f + 3 < mesh.vertices.size(); f += 4) {
      // Corner 2 isn't needed, since it lies at c0 + across + up.
      MeshVertex c0 = place(mesh.vertices[f]), c1 = place(mesh.vertices[f + 1]), c3 = place(mesh.vertices[f + 3]);
      Vector3 across = c3.position - c0.position, up = c1.position - c0.position;
      Vector2 uvAcross = c3.uv - c0.uv, uvUp = c1.uv - c0.uv;
      const int nu = cuts(glm::length(across)), nv = cuts(glm::length(up));
      auto base = static_cast<uint32_t>(into.vertices.size());
      for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j) {
          float s = static_cast<float>(i) / static_cast<float>(nu), t = static_cast<float>(j) / static_cast<float>(nv);
          into.vertices.push_back({c0.position + across * s + up * t, c0.normal, c0.uv + uvAcross * s + uvUp * t});
        }
      // The vertices were written column by column with nv + 1 in each: with nv = 2, at(2, 1) is
      // base + 2 * 3 + 1 = base + 7.
      auto at = [&](int i, int j) { return base + static_cast<uint32_t>(i * (nv + 1) + j); };
      // The face's own split, (BL, TL, TR) and (BL, TR, BR), in every cell.
      for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
          emit(at(i, j), at(i, j + 1), at(i + 1, j + 1));
          emit(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    }
    return;
  }

  // Must be read before the vertices are added, as it shifts the mesh's indices to where its copy
  // starts.
  auto base = static_cast<uint32_t>(into.vertices.size());
  into.vertices.reserve(into.vertices.size() + mesh.vertices.size());
  for (const MeshVertex& v : mesh.vertices) into.vertices.push_back(place(v));
  into.indices.reserve(into.indices.size() + mesh.indices.size());
  // Leftover indices that don't make a whole triangle are dropped.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    emit(base + mesh.indices[i], base + mesh.indices[i + 1], base + mesh.indices[i + 2]);
}

}  // namespace engine
