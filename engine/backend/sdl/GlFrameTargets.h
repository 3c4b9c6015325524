// GlFrameTargets: the offscreen pictures a frame is drawn into. The 3D pass draws into the
// scene target (colour and depth); the effect pass reads it and writes the effects target.
// The finished frame is copied to the window and kept for screenshots.
#pragma once

#include <epoxy/gl.h>

namespace engine {

class GlFrameTargets {
 public:
  GlFrameTargets() = default;
  ~GlFrameTargets();
  GlFrameTargets(const GlFrameTargets&) = delete;
  GlFrameTargets& operator=(const GlFrameTargets&) = delete;

  // Makes (or remakes) both targets at this size; false when the driver refuses them.
  bool Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  GLuint sceneFramebuffer() const { return sceneFbo_; }
  GLuint sceneColor() const { return sceneColor_; }
  GLuint effectsFramebuffer() const { return effectsFbo_; }

 private:
  void Release();
  int width_ = 0, height_ = 0;
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  GLuint effectsFbo_ = 0, effectsColor_ = 0;
};

}  // namespace engine
