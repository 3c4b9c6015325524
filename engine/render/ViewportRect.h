// ViewportRect and PixelRect: where a camera draws in the window. A ViewportRect is in
// fractions of the window, a PixelRect in pixels; both have their origin at the bottom left.
#pragma once

#include "engine/scene/TypeRegistry.h"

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

// Reads and writes as a 4-vector [x, y, width, height], so the console prints it as one.
template <>
struct ValueCodec<ViewportRect> {
  static constexpr FieldKind kind = FieldKind::Vector4;
  static Json ToJson(const ViewportRect& r) { return Json::array({r.x, r.y, r.width, r.height}); }
  static std::string FromJson(const Json& j, ViewportRect& out, const ValueContext& ctx) {
    Vector4 v;
    std::string err = ValueCodec<Vector4>::FromJson(j, v, ctx);
    if (err.empty()) out = {v.x, v.y, v.z, v.w};
    return err;
  }
};

}  // namespace engine
