// UiDrawList: what the user interface hands to the renderer each frame, after layout. One entry
// per visible canvas in drawing order; each holds quads and texts in the order they are drawn.
//
// Coordinates of every item: x to the right, y downwards, origin at the top-left corner of the
// canvas. Screen-space canvases are in window pixels (the whole window); world-space canvases are
// in canvas units, and `canvasToWorld` takes the point (x, y, 0) to world space. That matrix
// flips y (canvas y grows downwards, the canvas plane's y grows upwards), so draw the interface
// without back-face culling. A world-space canvas is seen from its front when the camera looks
// along the canvas object's +z.
#pragma once

#include "engine/core/MathUtil.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct UiRect {
  float x = 0.0f;  // left edge
  float y = 0.0f;  // top edge
  float w = 0.0f;
  float h = 0.0f;

  float right() const { return x + w; }
  float bottom() const { return y + h; }
  Vector2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool operator==(const UiRect&) const = default;
};

// Where a text sits inside its rect.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class UiDrawKind : uint8_t { Quad, Text };

// One quad or one text. Fields that do not apply to the kind keep their defaults.
struct UiDrawItem {
  UiDrawKind kind = UiDrawKind::Quad;
  UiRect rect;
  Color color;  // final colour: the widget's colour times any button tint, alpha included

  // Quad: a generated look the renderer knows by name ("rounded", "circle", or a material
  // texture's name); empty for a plain rectangle. Unknown names should fall back to a plain
  // rectangle.
  std::string sprite;
  // Quad, "rounded": the corners' radius as a fraction of the rect's shorter side, 0..0.5.
  float cornerRadius = 0.2f;

  // Text. `utf8` points into the Text component and stays valid until game code next runs
  // (use it inside the frame's Render; copy it to keep it). `fontSize` is in the same units as
  // `rect` (pixels for screen space, already scaled).
  std::string_view utf8;
  float fontSize = 0.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = false;
  bool bold = false;
  // `textKey` identifies the Text component (unique while it lives, never reused in a run);
  // `textVersion` changes whenever its text or style (font size, colour, alignment, wrap,
  // bold) changes. Re-rasterise only when the pair differs from the cached one. A button's
  // tint may change `color` without a new version: rasterise in white and multiply by `color`
  // when drawing (or compare the colour too).
  uint64_t textKey = 0;
  uint32_t textVersion = 0;
  // Text: a rounded panel of this colour drawn just behind the text's own lines (fitted to
  // them in whatever language is drawn, with a margin of a fraction of the font size), so a
  // label reads on any background; none when its alpha is 0.
  Color backdrop{0.0f, 0.0f, 0.0f, 0.0f};
  bool operator==(const UiDrawItem&) const = default;
};

enum class UiRenderMode : uint8_t { ScreenSpaceOverlay, WorldSpace };

struct UiCanvasDraw {
  UiRenderMode mode = UiRenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  // Screen space: identity. World space: canvas item coordinates to world (see the top).
  glm::mat4 canvasToWorld{1.0f};
  // Canvas size in item units (screen space: the window in pixels).
  float width = 0.0f;
  float height = 0.0f;
  // Pixels per item unit to rasterise texts at: 1 for screen space, the canvas's
  // dynamicPixelsPerUnit for world space (text pixel height = fontSize * textRasterScale).
  float textRasterScale = 1.0f;
  std::vector<UiDrawItem> items;  // in drawing order: later items cover earlier ones
  bool operator==(const UiCanvasDraw&) const = default;
};

struct UiDrawList {
  int screenWidth = 0;
  int screenHeight = 0;
  // Every visible canvas in drawing order: sortingOrder first, then hierarchy order. Draw the
  // world-space ones with the 3D scene (depth-tested) and the screen-space ones on top of
  // everything, each group in this order.
  std::vector<UiCanvasDraw> canvases;
  bool operator==(const UiDrawList&) const = default;

  size_t ItemCount() const {
    size_t n = 0;
    for (const auto& c : canvases) n += c.items.size();
    return n;
  }
};

}  // namespace engine
