// GlMesh: buffer upload and the draw call.
#include "engine/backend/sdl/GlMesh.h"

#include <cstddef>
#include <utility>

namespace engine {

// Owns one vertex array, one vertex buffer and one index buffer, and draws them as indexed
// triangles. The GL objects are created at the first Upload and reused by later ones, while count_
// follows the latest index data and bounds what Draw and DrawRange may use. Ownership moves but is
// never copied, and the handles are zero while nothing is owned.
GlMesh::~GlMesh() { Release(); }

// The members' zero initialisers run first, so the assignment's Release finds nothing to delete.
GlMesh::GlMesh(GlMesh&& other) noexcept { *this = std::move(other); }

GlMesh& GlMesh::operator=(GlMesh&& other) noexcept {
  if (this != &other) {
    // With this side emptied first, the swaps leave `other` holding zeros, and its destructor
    // deletes nothing.
    Release();
    std::swap(vao_, other.vao_);
    std::swap(vbo_, other.vbo_);
    std::swap(ebo_, other.ebo_);
    std::swap(count_, other.count_);
  }
  return *this;
}

void GlMesh::Release() {
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = vbo_ = ebo_ = 0;
  count_ = 0;
}

void GlMesh::Upload(const MeshData& mesh) {
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this index buffer binding, which is why the branch for a later
    // upload rebinds only the vertex array and GL_ARRAY_BUFFER.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    // GL takes an attribute's offset into the bound buffer as a pointer.
    // NOLINTBEGIN(performance-no-int-to-ptr)
    glEnableVertexAttribArray(0);
    // Captures the buffer bound to GL_ARRAY_BUFFER at this moment, so vbo_ has to be bound before
    // the attributes are described.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // NOLINTEND(performance-no-int-to-ptr)
  } else {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  count_ = static_cast<GLsizei>(mesh.indices.size());
  // Unbinding keeps a later index buffer binding elsewhere from altering this mesh's vertex array.
  glBindVertexArray(0);
}

void GlMesh::Draw() const {
  if (!count_) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

void GlMesh::DrawRange(uint32_t first, uint32_t count, uint32_t firstVertex, uint32_t lastVertex) const {
  // A range past the end is skipped whole, not shortened: with 36 indices, first 30 and count 6
  // draws, while count 7 draws nothing.
  if (!count || first + count > static_cast<uint32_t>(count_)) return;
  glBindVertexArray(vao_);
  // GL takes the offset into the bound index buffer as a pointer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t));
  glDrawRangeElements(GL_TRIANGLES, firstVertex, lastVertex, static_cast<GLsizei>(count), GL_UNSIGNED_INT, offset);
}

}  // namespace engine
