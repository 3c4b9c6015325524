// The value codec of ViewportRect, for the .cpp files that register fields of that type.
#pragma once

#include "engine/render/ViewportRect.h"
#include "engine/scene/TypeBuilder.h"

namespace engine {

// Reads and writes as a 4-vector [x, y, width, height], so the console prints it as one.
template <>
struct ValueCodec<ViewportRect> {
  static constexpr FieldKind kind = FieldKind::Vector4;
  static Json ToJson(const ViewportRect& r) { return Json::array({r.x, r.y, r.width, r.height}); }
  static Status FromJson(const Json& j, ViewportRect& out, const ValueContext& ctx) {
    Vector4 v;
    Status read = ValueCodec<Vector4>::FromJson(j, v, ctx);
    if (read) out = {v.x, v.y, v.z, v.w};
    return read;
  }
};

}  // namespace engine
