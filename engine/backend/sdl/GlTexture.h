// GlTexture: a 2D RGBA texture made from an RgbaImage, repeating and mipmapped for materials or
// clamped for interface pictures and text.
#pragma once

#include "engine/render/RgbaImage.h"

#include <epoxy/gl.h>

namespace engine {

class GlTexture {
 public:
  enum class Use { Material, Interface };

  GlTexture() = default;
  ~GlTexture();
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;
  GlTexture(GlTexture&& other) noexcept;
  GlTexture& operator=(GlTexture&& other) noexcept;

  // The image's top row becomes the top of the texture (t = 1).
  void Upload(const RgbaImage& image, Use use);
  void Bind(int unit) const;
  GLuint id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GLuint id_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
