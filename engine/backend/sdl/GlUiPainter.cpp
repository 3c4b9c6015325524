// GlUiPainter: the interface's vertices, the looks of its quads and the placement of texts.
#include "engine/backend/sdl/GlUiPainter.h"

#include "engine/backend/sdl/GlShaders.h"
#include "engine/core/Log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {
namespace {
// Texts on a world-space canvas keep to their own picture down to half its size, as sharp as
// it is; smaller than that they sample their mipmaps, which skip no texels and do not shimmer.
constexpr float kWorldTextLodBias = -1.0f;

// The numbers travel to the shader as floats in aShape.w, which tells them apart at 0.5 and 1.5; a
// new value needs a branch there too.
enum Shape { kRect = 0, kRounded = 1, kEllipse = 2 };

// These four tests split an anchor into its two directions. An anchor that none of them matches in
// a direction keeps the text at the rectangle's left or top edge.
bool IsHorizontalCentre(TextAnchor a) {
  return a == TextAnchor::UpperCenter || a == TextAnchor::MiddleCenter || a == TextAnchor::LowerCenter;
}
bool IsRight(TextAnchor a) { return a == TextAnchor::UpperRight || a == TextAnchor::MiddleRight || a == TextAnchor::LowerRight; }
bool IsMiddle(TextAnchor a) {
  return a == TextAnchor::MiddleLeft || a == TextAnchor::MiddleCenter || a == TextAnchor::MiddleRight;
}
bool IsLower(TextAnchor a) { return a == TextAnchor::LowerLeft || a == TextAnchor::LowerCenter || a == TextAnchor::LowerRight; }

}  // namespace

GlUiPainter::~GlUiPainter() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Only a shader failure is returned; a font failure is logged and Init still succeeds. The white
// texture is kept as a pointer, so it must outlive the painter's use of it.
Status GlUiPainter::Init(const std::string& fontPath, TextureLookup textures, const GlTexture* white) {
  textures_ = std::move(textures);
  white_ = white;
  if (Status s = program_.Build("interface", GlShaders::kInterfaceVertex, GlShaders::kInterfaceFragment,
                                {"aPosition", "aUv", "aColor", "aShape"});
      !s)
    return s;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  // GL takes an attribute's offset into the bound buffer as a pointer.
  // NOLINTBEGIN(performance-no-int-to-ptr)
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
  glEnableVertexAttribArray(3);
  // Four floats are read from w onward, so width, height, radius and shape must stay adjacent and
  // in this order in Vertex, as AddQuad fills them and the shader reads them.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, w)));
  // NOLINTEND(performance-no-int-to-ptr)
  glBindVertexArray(0);
  program_.Use();
  program_.Set("uTexture", 0);
  // Without the font the interface still draws, only its texts are missing.
  Status font = text_.Init(fontPath);
  fontOk_ = font.ok();
  if (!fontOk_) Log::Error("interface texts: {}; texts are not drawn", font.error());
  return Status::Ok();
}

// Bottom and top are swapped so that y grows downwards as in the items: in an 800 by 600 window,
// (400, 150) lands at (0, 0.5) in clip space.
glm::mat4 GlUiPainter::ScreenMatrix(int width, int height) {
  return glm::ortho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
}

// Only queues six vertices, two triangles sharing the diagonal from tl to br; nothing is drawn
// before Flush. The radius is in the rectangle's units, not a fraction.
void GlUiPainter::AddQuad(const UiRect& r, const Color& c, float radius, float shape) {
  // Item y grows downwards; the pictures' t grows upwards, so the top edge samples t = 1.
  const Vertex tl{r.x, r.y, 0, 0, 1, c.r, c.g, c.b, c.a, r.w, r.h, radius, shape};
  const Vertex tr{r.x + r.w, r.y, 0, 1, 1, c.r, c.g, c.b, c.a, r.w, r.h, radius, shape};
  const Vertex bl{r.x, r.y + r.h, 0, 0, 0, c.r, c.g, c.b, c.a, r.w, r.h, radius, shape};
  const Vertex br{r.x + r.w, r.y + r.h, 0, 1, 0, c.r, c.g, c.b, c.a, r.w, r.h, radius, shape};
  vertices_.insert(vertices_.end(), {tl, tr, br, tl, br, bl});
}

// Draws the queued vertices with one texture and empties the queue. An empty queue returns early
// and counts no call, which is why Draw can start with texture 0.
void GlUiPainter::Flush(GLuint texture, float lodBias, int& calls) {
  if (vertices_.empty()) return;
  if (lodBias != lodBias_) {
    program_.Set("uLodBias", lodBias);
    lodBias_ = lodBias;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > capacity_) {
    // Growing at least doubles the buffer, so a slowly growing interface seldom reallocates: from
    // 10000 bytes, a need of 12000 gives 20000.
    capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  vertices_.clear();
  ++calls;
}

// The built-in names are tested before the lookup, so a texture called "rounded" or "circle" would
// never be reached.
GLuint GlUiPainter::QuadTexture(const UiDrawItem& item, float& radius, float& shape) {
  float shortSide = std::min(std::fabs(item.rect.w), std::fabs(item.rect.h));
  radius = 0.0f;
  shape = kRect;
  if (item.sprite.empty()) return white_->id();
  if (item.sprite == "rounded") {
    shape = kRounded;
    // The item gives its corner as a fraction of the shorter side: 0.25 on a 200 by 40 quad is a
    // radius of 10.
    radius = item.cornerRadius * shortSide;
    return white_->id();
  }
  if (item.sprite == "circle") {
    shape = kEllipse;
    return white_->id();
  }
  if (const GlTexture* t = textures_ ? textures_(item.sprite) : nullptr) return t->id();
  // The insert succeeds only the first time a name is seen, so a bad sprite is logged once and not
  // every frame.
  if (warnedSprites_.insert(item.sprite).second)
    Log::Warning("interface: unknown sprite '{}' (rounded, circle or a material texture); drawn as a plain rectangle",
                 item.sprite);
  return white_->id();
}

// Items are drawn in list order, later ones over earlier ones, and are never sorted by texture.
// Neighbours with the same texture share a call: two plain quads, a text and another plain quad
// make three.
int GlUiPainter::Draw(const UiCanvasDraw& canvas, const glm::mat4& itemToClip, int& textsRasterised) {
  if (canvas.items.empty()) return 0;
  program_.Use();
  program_.Set("uMatrix", itemToClip);
  program_.Set("uLodBias", 0.0f);
  lodBias_ = 0.0f;
  glBindVertexArray(vao_);
  int calls = 0;
  GLuint current = 0;
  float currentBias = 0.0f;  // of the vertices waiting for `current`
  const bool screen = canvas.mode == UiRenderMode::ScreenSpaceOverlay;
  // Zero, negative, infinite and NaN scales fall back to 1, since sizes are divided by this below.
  const float rasterScale = canvas.textRasterScale > 0.0f && std::isfinite(canvas.textRasterScale) ? canvas.textRasterScale : 1.0f;
  for (const UiDrawItem& item : canvas.items) {
    // A text with a fully transparent colour is skipped here together with its backdrop.
    if (item.color.a <= 0.0f) continue;
    GLuint texture = 0;
    if (item.kind == UiDrawKind::Quad) {
      float radius, shape;
      texture = QuadTexture(item, radius, shape);
      if (texture != current) Flush(current, currentBias, calls);
      current = texture;
      currentBias = 0.0f;
      AddQuad(item.rect, item.color, radius, shape);
      continue;
    }
    bool rasterised = false;
    const SdlTextCache::Entry* e = text_.Get(item, rasterScale, rasterised);
    if (rasterised) ++textsRasterised;
    if (!e) continue;
    // The picture is in raster pixels and the layout in canvas units: 120 pixels at scale 2 take
    // up 60 units.
    float w = static_cast<float>(e->pixelWidth) / rasterScale, h = static_cast<float>(e->pixelHeight) / rasterScale;
    float x = item.rect.x, y = item.rect.y;
    // In a rectangle at x 10 and 200 wide, a text 60 wide starts at 80 when centred and at 150
    // when right-aligned. A wider text gives a negative offset and overflows both sides equally,
    // or the left one.
    if (IsHorizontalCentre(item.alignment)) x += (item.rect.w - w) * 0.5f;
    if (IsRight(item.alignment)) x += item.rect.w - w;
    if (IsMiddle(item.alignment)) y += (item.rect.h - h) * 0.5f;
    if (IsLower(item.alignment)) y += item.rect.h - h;
    if (screen) {
      // On whole pixels the glyphs stay sharp.
      x = std::round(x);
      y = std::round(y);
    }
    if (item.backdrop.a > 0.0f && e->inkWidth > 0) {
      // The panel behind the glyphs: a margin of 0.5 em beside them, 0.1 em above and below.
      const float side = 0.5f * item.fontSize, edge = 0.1f * item.fontSize;
      const float inkX = x + static_cast<float>(e->inkLeft) / rasterScale;
      const float inkW = static_cast<float>(e->inkWidth) / rasterScale;
      if (white_->id() != current) Flush(current, currentBias, calls);
      current = white_->id();
      currentBias = 0.0f;
      // The radius is a quarter of the panel's height. At font size 20, ink 40 wide and 24 high
      // gives a panel of 60 by 28 with radius 7. It is queued before the glyphs so that they are
      // drawn over it.
      AddQuad(UiRect{inkX - side, y - edge, inkW + 2.0f * side, h + 2.0f * edge}, item.backdrop, 0.25f * (h + 2.0f * edge),
              kRounded);
    }
    texture = e->texture.id();
    if (texture != current) Flush(current, currentBias, calls);
    current = texture;
    currentBias = screen ? 0.0f : kWorldTextLodBias;
    // The filter belongs to the texture and the quad is drawn only at a later Flush, so it has to
    // be set by then. This may change the texture bound, which does no harm because Flush binds
    // its own.
    e->texture.SampleMipmaps(!screen);
    AddQuad(UiRect{x, y, w, h}, item.color, 0.0f, kRect);
  }
  // The last run has no following texture change to send it, so it is drawn here, while the vertex
  // array is still bound.
  Flush(current, currentBias, calls);
  glBindVertexArray(0);
  return calls;
}

}  // namespace engine
