// GlUiPainter: draws the canvases of the interface draw list: quads (plain, rounded by the
// item's corner radius, round, or one of the material pictures) and texts, in their order, one
// call per run of items that share a texture. Texts on screen sample their picture one texel to
// a pixel; texts on a world-space canvas, which shrink with distance, sample its mipmaps.
#pragma once

#include "engine/backend/sdl/GlProgram.h"
#include "engine/backend/sdl/GlTexture.h"
#include "engine/backend/sdl/SdlTextCache.h"
#include "engine/core/Status.h"
#include "engine/ui/UiDrawList.h"

#include <epoxy/gl.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class GlUiPainter {
 public:
  // Finds a material picture by name (null when there is none).
  using TextureLookup = std::function<const GlTexture*(const std::string& name)>;

  GlUiPainter() = default;
  ~GlUiPainter();
  GlUiPainter(const GlUiPainter&) = delete;
  GlUiPainter& operator=(const GlUiPainter&) = delete;

  [[nodiscard]] Status Init(const std::string& fontPath, TextureLookup textures, const GlTexture* white);

  // Draws one canvas with `itemToClip` taking item coordinates to clip space. Screen-space
  // canvases snap texts to whole pixels. Returns the number of draw calls.
  int Draw(const UiCanvasDraw& canvas, const glm::mat4& itemToClip, int& textsRasterised);
  // Item coordinates of a screen-space canvas (pixels, y down) to clip space.
  static glm::mat4 ScreenMatrix(int width, int height);
  void EndFrame() { text_.EndFrame(); }
  bool hasFont() const { return fontOk_; }

 private:
  struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
    float w, h, radius, shape;
  };
  void AddQuad(const UiRect& rect, const Color& color, float radius, float shape);
  // Draws the waiting vertices with `texture`, sampled with that level-of-detail bias.
  void Flush(GLuint texture, float lodBias, int& calls);
  GLuint QuadTexture(const UiDrawItem& item, float& radius, float& shape);

  GlProgram program_;
  GLuint vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
  float lodBias_ = 0.0f;  // the program's
  std::vector<Vertex> vertices_;
  SdlTextCache text_;
  bool fontOk_ = false;
  TextureLookup textures_;
  const GlTexture* white_ = nullptr;
  std::set<std::string> warnedSprites_;
};

}  // namespace engine
