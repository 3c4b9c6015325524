// GlTexture: upload with the row order turned to GL's bottom-up, and sampling parameters.
#include "engine/backend/sdl/GlTexture.h"

#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {

// The object owns its GL texture, and id 0 stands for none, so one that was never uploaded deletes
// nothing. The GL context must still be current here.
GlTexture::~GlTexture() {
  if (id_) glDeleteTextures(1, &id_);
}

// The members start at their defaults, id 0 among them, and are then swapped, which leaves the
// source empty and the texture with one owner.
GlTexture::GlTexture(GlTexture&& other) noexcept { *this = std::move(other); }

// The swap hands this object's old texture to the source, which deletes it when it is itself
// destroyed, not at once.
GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
  if (this != &other) {
    std::swap(id_, other.id_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(mipmapped_, other.mipmapped_);
    std::swap(samplingMipmaps_, other.samplingMipmaps_);
  }
  return *this;
}

void GlTexture::SendLevel(const RgbaImage& image, int level, bool rowsFromTop) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const uint8_t* pixels = image.rgba.data();
  std::vector<uint8_t> flipped;
  if (rowsFromTop) {
    flipped.resize(image.rgba.size());
    const size_t row = static_cast<size_t>(image.width) * 4;
    // Row 0 of a picture three rows high lands in row 2, since GL reads the bottom row first.
    for (int y = 0; y < image.height; ++y)
      std::memcpy(&flipped[static_cast<size_t>(image.height - 1 - y) * row], &image.rgba[static_cast<size_t>(y) * row], row);
    pixels = flipped.data();
  }
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void GlTexture::SetSampling(Use use) const {
  if (use == Use::Material) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// A material picture goes through the full chain; an interface picture sends level 0 alone.
// Uploading again reuses the same GL name, so ids held elsewhere stay valid.
void GlTexture::Upload(const RgbaImage& image, Use use) {
  if (use == Use::Material) {
    UploadMaterial(MipLevels(image));
    return;
  }
  if (!id_) glGenTextures(1, &id_);
  width_ = image.width;
  height_ = image.height;
  glBindTexture(GL_TEXTURE_2D, id_);
  // A picture sent again replaces its mipmaps too: GL takes level 0 alone.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  SendLevel(image, 0, true);
  // Any earlier chain belonged to the old picture; clearing the flag makes SampleMipmaps build a
  // new one when it is next asked for.
  mipmapped_ = samplingMipmaps_ = false;
  SetSampling(use);
}

void GlTexture::UploadMaterial(const std::vector<RgbaImage>& levels) {
  if (levels.empty()) return;
  if (!id_) glGenTextures(1, &id_);
  width_ = levels.front().width;
  height_ = levels.front().height;
  glBindTexture(GL_TEXTURE_2D, id_);
  for (size_t i = 0; i < levels.size(); ++i) SendLevel(levels[i], static_cast<int>(i), true);
  // The highest level must match what was sent, nine levels giving 8: if GL expected further
  // levels the texture would be incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
  mipmapped_ = samplingMipmaps_ = true;
  SetSampling(Use::Material);
}

int GlTexture::Levels() const {
  if (!id_) return 0;
  glBindTexture(GL_TEXTURE_2D, id_);
  GLint maxLevel = 1000;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  int levels = 0;
  // GL ES 3.0 cannot be asked for a level's size: there the chain is what the upload made.
  if (!epoxy_is_desktop_gl()) return mipmapped_ ? 1 + static_cast<int>(std::log2(std::max(width_, height_))) : 1;
  // GL reports width 0 for a level that was never given, which ends the count before maxLevel when
  // the chain is shorter.
  for (int level = 0; level <= maxLevel && level < 32; ++level) {
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    if (w <= 0) break;
    ++levels;
  }
  return levels;
}

// It is const because only the mutable flags and the GL object change. The flag check makes
// repeated calls cheap, and switching off keeps the chain, so switching on again only sets the
// filter.
void GlTexture::SampleMipmaps(bool on) const {
  if (!id_ || on == samplingMipmaps_) return;
  glBindTexture(GL_TEXTURE_2D, id_);
  if (on && !mipmapped_) {
    if (epoxy_is_desktop_gl()) {
      // The picture comes back from GL, the way it went (bottom-up rows); the chain is made
      // from it as from any other and sent, without the driver's own mipmapping.
      RgbaImage picture;
      picture.width = width_;
      picture.height = height_;
      picture.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
      const std::vector<RgbaImage> levels = MipLevels(std::move(picture));
      // Level 0 is already in GL, so sending starts at 1. The rows were read bottom-up and must
      // not be turned again, or the smaller levels would be upside down against the first.
      for (size_t i = 1; i < levels.size(); ++i) SendLevel(levels[i], static_cast<int>(i), false);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()) - 1);
    } else {
      // GL ES cannot give a picture back.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
      glGenerateMipmap(GL_TEXTURE_2D);
    }
    mipmapped_ = true;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, on ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  samplingMipmaps_ = on;
}

// The unit stays active afterwards, so later texture binds and parameter calls act on it.
void GlTexture::Bind(int unit) const {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace engine
