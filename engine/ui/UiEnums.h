// Names of the interface's enumerations as scene files and the console write them
// ("MiddleCenter", "WorldSpace"), and their value codecs for the type registry.
#pragma once

#include "engine/scene/TypeRegistry.h"
#include "engine/ui/UiDrawList.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::optional<TextAnchor> TextAnchorFromName(std::string_view name);
const char* TextAnchorName(TextAnchor anchor);
std::optional<UiRenderMode> UiRenderModeFromName(std::string_view name);
const char* UiRenderModeName(UiRenderMode mode);

template <>
struct ValueCodec<TextAnchor> {
  static constexpr FieldKind kind = FieldKind::String;
  static Json ToJson(TextAnchor a) { return TextAnchorName(a); }
  static std::string FromJson(const Json& j, TextAnchor& out, const ValueContext&);
};

template <>
struct ValueCodec<UiRenderMode> {
  static constexpr FieldKind kind = FieldKind::String;
  static Json ToJson(UiRenderMode m) { return UiRenderModeName(m); }
  static std::string FromJson(const Json& j, UiRenderMode& out, const ValueContext&);
};

}  // namespace engine
