// GlTexture: a 2D RGBA texture made from an RgbaImage, repeating and mipmapped for materials or
// clamped for interface pictures and text. An interface picture drawn on a world-space canvas
// shrinks with distance and at an angle: it takes mipmaps too (made when first needed), so that
// it neither shimmers nor samples far-apart texels; on screen it is drawn one texel to a pixel,
// from the picture itself.
//
// The mipmaps are made on the CPU (ProceduralTextures.h, MipLevels) rather than by GL: a
// software driver builds a shader for glGenerateMipmap the first time, which costs more than
// the whole chain of a picture.
#pragma once

#include "engine/render/RgbaImage.h"

#include <epoxy/gl.h>

#include <vector>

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
  // A material picture with its whole mip chain as MipLevels makes it (the picture first).
  void UploadMaterial(const std::vector<RgbaImage>& levels);
  void Bind(int unit) const;
  // The mip levels GL holds for the texture (1 without mipmaps, 0 before an upload); binds it.
  [[nodiscard]] int Levels() const;
  // Whether minified drawing samples the mipmaps (made now if the picture has none yet) or the
  // picture alone; binds it when that changes. Only the GL object's sampling changes.
  void SampleMipmaps(bool on) const;
  GLuint id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // Sends one level of the bound texture, its rows turned bottom-up when they come from the top.
  static void SendLevel(const RgbaImage& image, int level, bool rowsFromTop);
  // Sampling for a material or for the interface.
  void SetSampling(Use use) const;

  GLuint id_ = 0;
  int width_ = 0, height_ = 0;
  // The GL object's state: mip levels made for the current picture, and sampled.
  mutable bool mipmapped_ = false;
  mutable bool samplingMipmaps_ = false;
};

}  // namespace engine
