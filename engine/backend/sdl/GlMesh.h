// GlMesh: a mesh in GL buffers (positions, normals, texture coordinates, triangle indices)
// with the vertex array that describes it, drawn in one call.
#pragma once

#include "engine/render/BuiltinMeshes.h"

#include <epoxy/gl.h>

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
  GLsizei indexCount() const { return count_; }

 private:
  void Release();
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0;
};

}  // namespace engine
