// GlProgram: one linked GLSL program with its uniform locations looked up once. The sources
// are written in the common subset of GLSL 3.30 and GLSL ES 3.00; the version line is added
// here to suit the context.
#pragma once

#include "engine/core/Status.h"

#include <epoxy/gl.h>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // `attributes` are bound to locations 0, 1, 2... in order; `defines` ("NAME" each) are set
  // for both stages. Fails with the compiler's log. The linked program is kept for the next
  // start, and taken from there when it was (GlProgramCache).
  [[nodiscard]] Status Build(const char* name, const char* vertexSource, const char* fragmentSource,
                             const std::vector<const char*>& attributes, const std::vector<const char*>& defines = {});
  void Use() const { glUseProgram(program_); }
  GLint Location(const char* uniform);

  void Set(const char* u, int v) { glUniform1i(Location(u), v); }
  void Set(const char* u, float v) { glUniform1f(Location(u), v); }
  void Set(const char* u, const glm::vec2& v) { glUniform2f(Location(u), v.x, v.y); }
  void Set(const char* u, const glm::vec3& v) { glUniform3f(Location(u), v.x, v.y, v.z); }
  void Set(const char* u, const glm::vec4& v) { glUniform4f(Location(u), v.x, v.y, v.z, v.w); }
  void Set(const char* u, const glm::mat3& m) { glUniformMatrix3fv(Location(u), 1, GL_FALSE, &m[0][0]); }
  void Set(const char* u, const glm::mat4& m) { glUniformMatrix4fv(Location(u), 1, GL_FALSE, &m[0][0]); }

  // "#version 330 core" on desktop GL, "#version 300 es" with precisions on GLES.
  static std::string VersionHeader();

 private:
  void Adopt(GLuint program);

  GLuint program_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace engine
