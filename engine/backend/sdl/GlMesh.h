// GlMesh: a mesh in GL buffers (positions, normals, texture coordinates, triangle indices)
// with the vertex array that describes it, drawn in one call.
#pragma once

#include "engine/render/BuiltinMeshes.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace engine {

class GlMesh {
 public:
  GlMesh() = default;
  ~GlMesh();
  GlMesh(const GlMesh&) = delete;
  GlMesh& operator=(const GlMesh&) = delete;
  GlMesh(GlMesh&& other) noexcept;
  GlMesh& operator=(GlMesh&& other) noexcept;

  // Replaces the buffers' contents; attribute locations 0 position, 1 normal, 2 uv.
  void Upload(const MeshData& mesh);
  void Draw() const;
  // `count` indices from `first` on, which use only the vertices firstVertex..lastVertex.
  void DrawRange(uint32_t first, uint32_t count, uint32_t firstVertex, uint32_t lastVertex) const;
  GLsizei indexCount() const { return count_; }

 private:
  void Release();
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0;
};

}  // namespace engine
