// GlProgram: compiling, linking and uniform look-up.
#include "engine/backend/sdl/GlProgram.h"

#include "engine/backend/sdl/GlProgramCache.h"

namespace engine {
namespace {

// Builds a GL program from vertex and fragment source, going through a cache of linked binaries
// when the driver supports it. Build puts the version header and the defines before both sources,
// tries the cache, and otherwise compiles, links and stores the result. Either path ends in Adopt,
// which replaces the program held so far. Location then looks uniforms up in that program and
// remembers the answers.
GLuint Compile(GLenum stage, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    // The log's length counts its terminating null; going through c_str() stops there and keeps it
    // out of the message.
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.c_str();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

std::string GlProgram::VersionHeader() {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  // GLSL ES has no default float precision in fragment shaders, so it is declared here for both
  // stages.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

// Each failure returns before Adopt, so an earlier program and its uniform locations stay usable
// when a rebuild fails.
Status GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                        const std::vector<const char*>& attributes, const std::vector<const char*>& defines) {
  std::string error;
  std::string header = VersionHeader();
  // The defines follow the header because #version has to come before everything else in a shader.
  for (const char* d : defines) header += std::string("#define ") + d + "\n";
  const std::string vertex = header + vertexSource;
  const std::string fragment = header + fragmentSource;

  // A program linked at an earlier start, when the driver keeps binaries.
  const bool cached = GlProgramCache::Supported();
  std::string key;
  if (cached) {
    key = GlProgramCache::DriverKey();
    // Attribute names are part of the key, in order, because their index fixes the locations baked
    // into the binary. The defines are covered as well, being part of both sources.
    for (const char* a : attributes) key.append(a).push_back('\n');
    key.append(vertex).push_back('\0');
    key.append(fragment);
    if (GLuint p = GlProgramCache::Get().Load(key)) {
      Adopt(p);
      return Status::Ok();
    }
  }

  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) {
    error = std::string(name) + ": " + error;
    return Status::Fail(error);
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string(name) + ": " + error;
    return Status::Fail(error);
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Bindings take effect only at link time, so they must precede glLinkProgram; attributes {"a",
  // "b"} get locations 0 and 1.
  for (size_t i = 0; i < attributes.size(); ++i) glBindAttribLocation(p, static_cast<GLuint>(i), attributes[i]);
  if (cached) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetProgramInfoLog(p, len, nullptr, log.data());
    error = std::string(name) + ": link: " + log.c_str();
    glDeleteProgram(p);
    return Status::Fail(error);
  }
  if (cached) (void)GlProgramCache::Get().Store(key, p);
  Adopt(p);
  return Status::Ok();
}

void GlProgram::Adopt(GLuint program) {
  if (program_) glDeleteProgram(program_);
  program_ = program;
  // Locations belong to one linked program, so those of the previous one must not outlive it.
  locations_.clear();
}

GLint GlProgram::Location(const char* uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(program_, uniform);
  // A uniform that is not active is stored as -1 too, which spares asking the driver again;
  // glUniform calls ignore that location.
  locations_.emplace(uniform, loc);
  return loc;
}

}  // namespace engine
