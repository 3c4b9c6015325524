// ViewportRect and PixelRect: where a camera draws in the window. A ViewportRect is in
// fractions of the window, a PixelRect in pixels; both have their origin at the bottom left.
#pragma once

namespace engine {

struct ViewportRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 1.0f;
  float height = 1.0f;
  bool operator==(const ViewportRect&) const = default;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
  bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace engine
