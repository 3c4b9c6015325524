// The value codecs of the interface's enumerations, for the .cpp files that register fields of
// those types.
#pragma once

#include "engine/scene/TypeBuilder.h"
#include "engine/ui/UiEnums.h"

namespace engine {

template <>
struct ValueCodec<TextAnchor> {
  static constexpr FieldKind kind = FieldKind::String;
  static Json ToJson(TextAnchor a) { return TextAnchorName(a); }
  static Status FromJson(const Json& j, TextAnchor& out, const ValueContext&);
};

template <>
struct ValueCodec<UiRenderMode> {
  static constexpr FieldKind kind = FieldKind::String;
  static Json ToJson(UiRenderMode m) { return UiRenderModeName(m); }
  static Status FromJson(const Json& j, UiRenderMode& out, const ValueContext&);
};

}  // namespace engine
