// GlFrameTargets: framebuffer objects with a colour texture each and a depth buffer for the scene.
#include "engine/backend/sdl/GlFrameTargets.h"

namespace engine {
namespace {

// Owns two offscreen framebuffers of equal size, one with colour and depth for the scene and one
// with colour only for the effects. Resize is the single place that creates them, and it either
// leaves both complete or releases everything, so a zero handle means there are no targets.
// Release is shared by Resize and the destructor, and all of it needs the GL context to be
// current.
GLuint ColorTexture(int w, int h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Linear, so the colour fringes of the effect pass can sample between pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

GlFrameTargets::~GlFrameTargets() { Release(); }

void GlFrameTargets::Release() {
  if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
  if (effectsFbo_) glDeleteFramebuffers(1, &effectsFbo_);
  if (sceneColor_) glDeleteTextures(1, &sceneColor_);
  if (effectsColor_) glDeleteTextures(1, &effectsColor_);
  if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
  // Zeroed handles make a second Release harmless, and the zeroed size keeps the next Resize from
  // taking the early return.
  sceneFbo_ = effectsFbo_ = sceneColor_ = effectsColor_ = sceneDepth_ = 0;
  width_ = height_ = 0;
}

bool GlFrameTargets::Resize(int width, int height) {
  // Cheap to call repeatedly with an unchanged size; sceneFbo_ is tested too, since 0 x 0 would
  // otherwise match the released state.
  if (width == width_ && height == height_ && sceneFbo_) return true;
  Release();
  // Checked after Release, so an empty size also drops the old targets.
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;

  sceneColor_ = ColorTexture(width, height);
  // A renderbuffer is enough because depth is only tested against here and has no texture to
  // sample.
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &sceneFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  effectsColor_ = ColorTexture(width, height);
  glGenFramebuffers(1, &effectsFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, effectsFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, effectsColor_, 0);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Leaves the default framebuffer bound, whatever was bound before the call.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) Release();
  return ok;
}

}  // namespace engine
